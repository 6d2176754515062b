/*
 * Builds images whose blocks hold known numbers of labelled lines and checks which block
 * BlockOfLine gives for a volume-wide line number. Blocks makes the labels, BuildImage turns them
 * into an image, and ExpectProbes looks up and decodes chosen lines in a Volume over it. The label
 * shows both the block and the place inside it, so a right block number with a wrong line offset
 * still fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/volume/image_builder.h"
#include "volume/line_bytes.h"
#include "volume/line_decoder.h"
#include "volume/volume.h"

namespace reader {
namespace {

// Block k holds `perBlock[k]` lines "b<k>-<i>", i counted inside the block from 1.
std::vector<std::vector<std::string>> Blocks(const std::vector<int>& perBlock) {
  std::vector<std::vector<std::string>> blocks;
  for (size_t k = 0; k < perBlock.size(); ++k) {
    blocks.emplace_back();
    for (int i = 1; i <= perBlock[k]; ++i)
      blocks.back().push_back("b" + std::to_string(k + 1) + "-" + std::to_string(i));
  }
  return blocks;
}

// One expectation: line counts from 1 through the whole volume, while block and the label in text
// count from 1 as well.
struct Probe {
  uint16_t line;
  int block;
  std::string text;
};

// Probes run in order on one state, so each lookup starts from the block the previous probe found.
void ExpectProbes(const Volume& volume, const std::vector<Probe>& probes) {
  VolumeView state;
  state.lineCount = volume.header.lineCount();
  std::string text;
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << "line " << p.line);
    // Stored before decoding, because DecodeLineText gets no block argument, only the state.
    state.activeBlock = static_cast<uint8_t>(BlockOfLine(volume, state.activeBlock, p.line));
    EXPECT_EQ(state.activeBlock, p.block);
    DecodeLineText(volume, state, p.line, text, false);
    EXPECT_EQ(text, p.text);
  }
}

TEST(BlockOfLine, TwoBlocksSplitAtTheFirstBlocksLastLine) {
  const auto image = testing::BuildImage(ManuscriptHeader{}, Blocks({1704, 150}));
  const Volume volume(image);
  ExpectProbes(volume, {{1, 1, "b1-1"},
                        {1703, 1, "b1-1703"},
                        {1704, 1, "b1-1704"},
                        {1705, 2, "b2-1"},
                        {1854, 2, "b2-150"}});
  EXPECT_EQ(volume.header.lineIndex(1705), 0);
}

TEST(BlockOfLine, SevenBlocksEachEdge) {
  const auto image = testing::BuildImage(ManuscriptHeader{}, Blocks({3, 1, 2, 4, 1, 2, 3}));
  const Volume volume(image);
  // Last lines per block: 3, 4, 6, 10, 11, 13, 16.
  ExpectProbes(volume, {{3, 1, "b1-3"},
                        {4, 2, "b2-1"},
                        {5, 3, "b3-1"},
                        {6, 3, "b3-2"},
                        {7, 4, "b4-1"},
                        {10, 4, "b4-4"},
                        {11, 5, "b5-1"},
                        {12, 6, "b6-1"},
                        {13, 6, "b6-2"},
                        {14, 7, "b7-1"},
                        {16, 7, "b7-3"}});
}

TEST(BlockOfLine, LineBeyondEveryUsedBlockGoesToTheLastUsedBlock) {
  const auto image = testing::BuildImage(ManuscriptHeader{}, Blocks({2, 2}));
  const Volume volume(image);
  EXPECT_EQ(BlockOfLine(volume, 1, 5), 2);
  EXPECT_EQ(BlockOfLine(volume, 2, 65535), 2);
}

TEST(BlockOfLine, OneBlockImageReadsBlockOneWhateverBlockLastLineHolds) {
  // A one-block image whose block words are stale: they name a first block ending at line 2
  // and a second one the image does not have.
  auto image = testing::BuildImage(ManuscriptHeader{}, Blocks({6}));
  ManuscriptHeader h(image.data());
  h.setBlockLastLine(1, 2);
  h.setBlockLastLine(2, 4);
  h.CopyTo(image.data());
  const Volume volume(image);
  ExpectProbes(volume, {{1, 1, "b1-1"}, {2, 1, "b1-2"}, {3, 1, "b1-3"}, {6, 1, "b1-6"}});

  // And one whose only word is 0.
  h.setBlockLastLine(1, 0);
  h.setBlockLastLine(2, 0);
  h.CopyTo(image.data());
  const Volume zeroed(image);
  ExpectProbes(zeroed, {{1, 1, "b1-1"}, {6, 1, "b1-6"}});
}

TEST(BlockOfLine, StartsFromAnyActiveBlock) {
  const auto image = testing::BuildImage(ManuscriptHeader{}, Blocks({2, 2, 2}));
  const Volume volume(image);
  EXPECT_EQ(BlockOfLine(volume, 3, 1), 1);
  EXPECT_EQ(BlockOfLine(volume, 1, 4), 2);
}

}  // namespace
}  // namespace reader
