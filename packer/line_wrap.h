#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reader {

// Columns a line of code page 437 bytes takes on screen: a TAB 8, markup codes and the hidden
// mark none, every other byte 1.
int LineColumns(std::string_view line);

// Breaks a line wider than `width` columns at blanks into lines of at most `width` columns
// (a word wider than that is cut); the blanks at a break are dropped. A bold, italic or
// underlined span open at a break is closed at the end of the line and opened again at the
// start of the next. A line that fits comes back as it is.
std::vector<std::string> WrapLine(std::string_view line, int width);

}  // namespace reader
