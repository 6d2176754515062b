#include "host/cp437.h"

#include <gtest/gtest.h>

#include <ios>

#include "host/typed_fold.h"
#include "packer/char_mapping.h"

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

// The reader folds what is typed with a table generated from the packer's folding: every
// character the packer folds is in it with the same plain form, and no other.
TEST(TypedFold, IsThePackersFolding) {
  const CharMapper mapper(false, false);
  size_t folded = 0;
  for (char32_t c = 0xA0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const MappedChar mapped = mapper.Map(c);
    const std::optional<std::string_view> typed = TypedFold(c);
    if (mapped.kind != MappedChar::Kind::kFolded) {
      ASSERT_FALSE(typed) << std::hex << static_cast<unsigned>(c);
      continue;
    }
    ++folded;
    ASSERT_TRUE(typed) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(*typed, mapped.bytes) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(folded, kTypedFoldCount);
  EXPECT_EQ(TypedFold(U'\u00F8'), "o");
  EXPECT_EQ(TypedFold(U'\u00AD'), "");
  EXPECT_FALSE(TypedFold(U'\u0431'));
}

}  // namespace
}  // namespace reader
