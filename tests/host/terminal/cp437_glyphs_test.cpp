/*
 * Checks the mapping between code page 437 and Unicode both ways, first on known glyphs and then
 * by a round trip of codes 1 to 255.
 */
#include "host/terminal/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace reader {
namespace {

TEST(Cp437GlyphsTest, KnownGlyphs) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x01, 0x263A}, {0x15, 0x00A7}, {0x18, 0x2191}, {0x19, 0x2193}, {0x41, 'A'},
      {0x7F, 0x2302}, {0x82, 0x00E9}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554},
      {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& [code, glyph] : cases) EXPECT_EQ(Cp437ToUnicode(code), glyph) << int{code};
}

TEST(Cp437GlyphsTest, EveryGlyphLeadsBackToItsCode) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(code));
    // Two codes with one glyph could not both lead back to themselves, so a repeat is reported
    // here by its code.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph twice: " << code;
    EXPECT_EQ(UnicodeToCp437(glyph), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(' '), 0x20);
  // Characters outside the code page give an empty result, and so does U+0000; callers must test
  // for a value first.
  EXPECT_FALSE(UnicodeToCp437(0x20AC).has_value());
  EXPECT_FALSE(UnicodeToCp437(0).has_value());
}

}  // namespace
}  // namespace reader
