#pragma once

#include <cstdint>
#include <optional>

namespace reader {

// The glyphs of code page 437 as Unicode code points, for all 256 codes: the graphic forms of
// the control codes 1..31 and 127 (as the PC's display shows them), code 0 and 255 as blanks.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code whose glyph is the code point, if there is one.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

}  // namespace reader
