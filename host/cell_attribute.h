#pragma once

#include <cstdint>

namespace reader {

// A screen cell is a code page 437 character (its glyph in host/cp437.h) and a PC attribute
// byte: the foreground colour 0..15 in the low four bits, the background colour 0..7 in bits 4
// to 6, and bit 7 for blinking, or for a bright background where blinking is switched off.
constexpr uint8_t MakeCellAttr(int fore, int back) {
  return static_cast<uint8_t>(((back << 4) | fore) & 0xFF);
}
constexpr int ForegroundOf(uint8_t attr) {
  return attr & 0x0F;
}
constexpr int BackgroundOf(uint8_t attr) {
  return (attr >> 4) & 7;
}
constexpr bool BlinkBitOf(uint8_t attr) {
  return (attr & 0x80) != 0;
}

}  // namespace reader
