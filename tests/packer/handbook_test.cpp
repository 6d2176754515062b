// The project's default volume, the handbook, packs cleanly and shows what a volume can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "packer/pack.h"
#include "volume/manuscript_header.h"

#ifndef READER_HANDBOOK
#define READER_HANDBOOK ""
#endif

namespace reader {
namespace {

TEST(Handbook, PacksWithoutWarningsIntoAVolumeWithAMenu) {
  std::ifstream in(READER_HANDBOOK, std::ios::binary);
  ASSERT_TRUE(in) << READER_HANDBOOK;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The text is already in memory, so this name serves as the label that starts the packer's
  // messages.
  PackResult result = PackManuscript(text, "handbook.txt");
  ASSERT_TRUE(result.ok()) << result.errors.front();
  EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
  // A character stored in a plainer form, such as a curly quote as a straight one, would count
  // here, so the handbook must keep to characters that code page 437 has.
  EXPECT_EQ(result.stats.folded, 0);

  ManuscriptHeader header(result.image.data());
  EXPECT_GE(header.sectionCount(), 5);
  EXPECT_LE(header.sectionCount(), 10);
  EXPECT_EQ(header.menuEntryCount(), header.sectionCount());
  EXPECT_GE(header.titleLineCount(), 1);
  EXPECT_GE(header.infoLineCount(), 1);
  EXPECT_GT(header.lineCount(), 300);

  auto anyLineHas = [&](char byte) {
    return std::any_of(result.lines.begin(), result.lines.end(), [&](const std::string& line) {
      return line.find(byte) != std::string::npos;
    });
  };
  // These are bytes of the packed lines, not characters of the manuscript: 0xC9, for instance, is
  // the box corner U+2554. Where char is signed it holds -55, so the message casts through
  // unsigned char first and prints 201.
  for (char code : {'\x06', '\x05', '\x10', '\x11', '\x03', '\x04', '\t', '\xC9', '\xB3', '\x82'})
    EXPECT_TRUE(anyLineHas(code)) << static_cast<int>(static_cast<unsigned char>(code));
}

}  // namespace
}  // namespace reader
