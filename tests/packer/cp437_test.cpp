/*
 * Checks the code page 437 conversion both ways: chosen glyphs first, then the round trip of bytes
 * 1 to 255.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

TEST(Cp437, GlyphsOfTheControlAndUpperBytes) {
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0x15), U'\u00A7');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0x9C), U'\u00A3');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
}

TEST(Cp437, EveryByteButZeroMapsBackToItself) {
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  // -1 means the character has no byte: the code page holds neither this quote nor this capital.
  EXPECT_EQ(UnicodeToCp437(U'\u2019'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u00C0'), -1);
}

}  // namespace
}  // namespace reader
