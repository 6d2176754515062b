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

}  // namespace reader
