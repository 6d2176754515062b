#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reader {

// How many characters of a value from outside (a word of a manuscript, an argument, an
// environment variable) a message quotes; a longer value is cut there and "..." follows.
inline constexpr size_t kLongestShownValue = 80;
// The same for a file name: the longest path the system takes, so that no real name is cut.
inline constexpr size_t kLongestShownName = 4096;

// Text from outside as a message quotes it, safe to print on a terminal: printable characters
// as UTF-8, a tab as \t, the other C0 controls and DEL in caret notation (ESC is ^[), and every
// other character that a terminal could take as a command or that shows as nothing (C1
// controls, format characters such as the bidi overrides, separators, unassigned codes) as
// U+XXXX. Only the first `longest` characters are shown, then "...".
std::string ShownText(std::u32string_view chars, size_t longest = kLongestShownValue);

// Bytes from outside as messages show them: their UTF-8 characters as ShownText shows them, and
// a byte that is not UTF-8 as \xNN (counted as one character), so that they cannot send a
// terminal a command.
std::string ShownUtf8(std::string_view bytes, size_t longest = kLongestShownValue);

// A file name as messages show it: ShownUtf8, cut only past the longest path.
inline std::string ShownFileName(std::string_view name) {
  return ShownUtf8(name, kLongestShownName);
}

// The characters that ShownText shows as U+XXXX past ASCII (controls, format characters,
// separators, surrogates, unassigned codes), as ranges sorted by their first character: ICU's
// classes, written by reader-fold-table when the program is built, so that the reader shows
// them as the packer does without linking ICU.
struct CodeRange {
  char32_t first, last;
};
extern const CodeRange kShownAsCode[];
extern const size_t kShownAsCodeCount;

}  // namespace reader
