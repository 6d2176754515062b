#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reader {

// Columns a line of code page 437 bytes takes on screen: a TAB 8, markup codes and the hidden
// mark none, every other byte 1.
int LineColumns(std::string_view line);

// Characters a line of code page 437 bytes is in decoded text (as printing and files see it):
// a TAB 8, every other byte 1, markup codes and the hidden mark included.
int LineLength(std::string_view line);

// Breaks a line wider than `width` columns, or longer than `maxLength` characters, at blanks
// into lines of at most `width` columns and `maxLength` characters (a word wider than that is
// cut); the blanks at a break are dropped, wherever markup codes stand among them (a code
// travels with the word it touches). A bold, italic or underlined span open at a break is
// closed at the end of the line and opened again at the start of the next. A line that fits
// comes back as it is.
std::vector<std::string> WrapLine(std::string_view line, int width, int maxLength = 255);

}  // namespace reader
