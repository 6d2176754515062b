#pragma once

#include <string>
#include <string_view>

namespace reader {

// A name typed in the reader (code page 437 bytes) as UTF-16, each byte as its glyph.
std::wstring Cp437ToWide(std::string_view text);
// A path in the program's ANSI code page (the environment, the command line) as UTF-16, and
// back.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

}  // namespace reader
