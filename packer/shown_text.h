#pragma once

#include <string>
#include <string_view>

namespace reader {

// Manuscript text as a message quotes it, safe to print on the author's terminal: printable
// characters as UTF-8, a tab as \t, the other C0 controls and DEL in caret notation (ESC is
// ^[), and every other character that a terminal could take as a command or that shows as
// nothing (C1 controls, format characters such as the bidi overrides, separators, unassigned
// codes) as U+XXXX.
std::string ShownText(std::u32string_view chars);

// A file name as messages show it: its UTF-8 characters as ShownText shows them, and a byte
// that is not UTF-8 as \xNN, so that a name cannot send a terminal a command.
std::string ShownFileName(std::string_view name);

}  // namespace reader
