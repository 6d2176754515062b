/*
 * Shows that one UpperCaseLineReader run over many lines gives the same texts, and leaves the same
 * activeBlock in its view, as separate DecodeLineText calls followed by UpperCase. Both sides work
 * on the same volume but have their own VolumeView, since decoding can move activeBlock and a
 * shared view would let one side influence the other. The inputs are two packed novels, small
 * images with altered block words, and lines of special bytes.
 */
#include "volume/line_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/upper_case.h"
#include "packer/pack.h"
#include "tests/volume/image_builder.h"
#include "volume/volume.h"

namespace reader {
namespace {

// The reference for the reader: the plain text of line n, markup dropped, upper-cased.
std::string UpperCaseText(const Volume& volume, VolumeView& state, uint16_t n) {
  std::string text;
  DecodeLineText(volume, state, n, text, false);
  return UpperCase(text);
}

// Reads lines first..last with the reader and, on a second state, one by one with
// UpperCaseText: the texts and activeBlock must agree after every line.
void ExpectSameAsOneByOne(const Volume& volume, uint16_t lineCount, uint16_t first, uint16_t last,
                          uint8_t activeBlock = 0) {
  // The views start out equal, so a later difference comes from the decoding alone.
  VolumeView byReader, oneByOne;
  byReader.lineCount = oneByOne.lineCount = lineCount;
  byReader.activeBlock = oneByOne.activeBlock = activeBlock;
  // One reader serves the whole range, so anything it carries over from line to line is tested
  // too.
  UpperCaseLineReader reader(volume, byReader);
  LineTextBuffer a;
  // The counter is wider than the line numbers: with 16 bits, n <= last could not become false for
  // last = 65535.
  for (uint32_t n = first; n <= last; ++n) {
    const auto line = static_cast<uint16_t>(n);
    // Copied into a string of its own before the buffer is used for the next line.
    const std::string got(reader.Decode(line, a));
    // A failed ASSERT leaves only this helper; the calling test goes on with its next range.
    ASSERT_EQ(got, UpperCaseText(volume, oneByOne, line)) << "line " << n;
    ASSERT_EQ(byReader.activeBlock, oneByOne.activeBlock) << "line " << n;
  }
}

// Gives an empty vector when there is no image, so the caller must test for that before building a
// Volume.
std::vector<uint8_t> Packed(const char* name) {
  // Binary mode keeps the line ends as they are in the file on every platform.
  std::ifstream in(std::string(READER_CORPUS_DIR) + "/" + name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return {};
  PackResult packed = PackManuscript(text, name);
  return packed.ok() ? packed.image : std::vector<uint8_t>{};
}

TEST(UpperCaseLineReader, EveryLineOfBothNovelsAsOneByOne) {
  for (const char* name : {"pride-and-prejudice.txt", "northanger-abbey.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> image = Packed(name);
    if (image.empty()) GTEST_SKIP() << "corpus not found under " << READER_CORPUS_DIR;
    const Volume volume(image);
    const uint16_t count = volume.header.lineCount();
    ExpectSameAsOneByOne(volume, count, 0, static_cast<uint16_t>(count + 2));
    // A search that starts in the middle, from a block chosen before.
    ExpectSameAsOneByOne(volume, count, static_cast<uint16_t>(count / 2), count, 1);
  }
}

std::vector<std::vector<std::string>> Blocks(const std::vector<int>& perBlock) {
  std::vector<std::vector<std::string>> blocks;
  for (size_t k = 0; k < perBlock.size(); ++k) {
    blocks.emplace_back();
    for (int i = 1; i <= perBlock[k]; ++i) {
      std::string line(1, 'b');
      line += std::to_string(k + 1);
      line += '\x7F';
      line += std::to_string(i);
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

// Replaces the first lasts.size() block words and leaves the later ones as built. The image is
// taken by value, so the caller's stays intact and can serve for several cases.
std::vector<uint8_t> WithBlockLastLines(std::vector<uint8_t> image,
                                        const std::vector<uint16_t>& lasts) {
  ManuscriptHeader h(image.data());
  for (size_t k = 0; k < lasts.size(); ++k) h.setBlockLastLine(static_cast<int>(k) + 1, lasts[k]);
  h.CopyTo(image.data());
  return image;
}

TEST(UpperCaseLineReader, BlockChoicesAsOneByOne) {
  ManuscriptHeader phraseCoded;
  phraseCoded.setPhraseCoded(1);
  // The counts add up to 16 lines, and the words written by BuildImage are the running sums 3, 4,
  // 6, 10, 11, 13, 16. The cases below depart from these.
  const auto sevenBlocks = testing::BuildImage(phraseCoded, Blocks({3, 1, 2, 4, 1, 2, 3}));
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
  };
  const std::vector<Case> cases = {
      {"seven blocks", sevenBlocks},
      // Block words out of order, a 0 in the middle, and words naming blocks the image lacks.
      {"falling block words", WithBlockLastLines(sevenBlocks, {10, 4, 6, 3, 11, 13, 16})},
      {"a 0 ends the used words", WithBlockLastLines(sevenBlocks, {3, 4, 0, 10, 11, 13, 16})},
      {"one block, stale words",
       WithBlockLastLines(testing::BuildImage(phraseCoded, Blocks({6})), {2, 4, 9})},
      {"last block short of lines", WithBlockLastLines(sevenBlocks, {3, 4, 6, 10, 11, 13, 14})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Volume volume(c.image);
    // Covers the seven block numbers and also 0 and 8 on either side, so a starting value that
    // names no block is tried as well.
    for (uint8_t active = 0; active <= 8; ++active) {
      // A uint8_t would be printed as a character, hence the conversion to int.
      SCOPED_TRACE(::testing::Message() << "activeBlock " << int{active});
      // The view claims 16 lines for every image, even the one that stores 6, because both ways
      // must agree there too.
      ExpectSameAsOneByOne(volume, 16, 0, 18, active);
      ExpectSameAsOneByOne(volume, 16, 7, 16, active);
    }
  }
}

TEST(UpperCaseLineReader, LineKindsAsOneByOne) {
  // Literal lines, tabs, markup, the hidden mark, the pound sign, 0xFF and the cut at 255.
  const std::vector<std::string> lines = {
      "\x01\x7F literal \x82",
      "a\tb\x06 x\x05~\x9C\xFF",
      std::string(300, 'q'),
      std::string(40, '\t'),
      std::string(70, '\x90'),
      std::string(20, '\xFF'),
      "",
  };
  // The same bytes take different paths in the two volumes: the first line is literal only when
  // phrase-coded, otherwise its leading 1 is an ordinary character.
  for (bool phraseCoded : {false, true}) {
    ManuscriptHeader h;
    h.setPhraseCoded(phraseCoded);
    const auto image = testing::BuildImage(h, {lines});
    const Volume volume(image);
    ExpectSameAsOneByOne(volume, static_cast<uint16_t>(lines.size()), 0,
                         static_cast<uint16_t>(lines.size() + 1));
  }
}

}  // namespace
}  // namespace reader
