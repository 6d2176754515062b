#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

// The 256 glyphs of code page 437 as Unicode code points, the same table for the screen and
// for the packer. Byte 0 shows as a blank; bytes 1 to 31 and 127 are the usual picture glyphs.
extern const std::array<char32_t, 256> kCp437Glyphs;

inline char32_t Cp437ToUnicode(uint8_t b) {
  return kCp437Glyphs[b];
}

// The UTF-8 form of a code point below U+10000 (every glyph of the table): its 1 to 3 bytes in
// out; returns how many.
int EncodeUtf8(char32_t c, char (&out)[3]);

// The glyphs of code page 437 text in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// The printable ASCII character that stands for a glyph where a character set lacks it: arrows
// as ^ v < >, box lines as + - |, shades and blocks as #, accented letters as their letter; a
// printable ASCII code stands for itself, bytes 0 and 255 for a blank.
char AsciiStandIn(uint8_t code);

// The code page 437 byte whose glyph is c (1..255; the blank is 0x20), or -1 when the table
// has no such glyph.
int UnicodeToCp437(char32_t c);

}  // namespace reader
