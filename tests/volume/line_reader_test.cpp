#include "volume/line_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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
  VolumeView byReader, oneByOne;
  byReader.lineCount = oneByOne.lineCount = lineCount;
  byReader.activeBlock = oneByOne.activeBlock = activeBlock;
  UpperCaseLineReader reader(volume, byReader);
  LineTextBuffer a;
  for (uint32_t n = first; n <= last; ++n) {
    const auto line = static_cast<uint16_t>(n);
    const std::string got(reader.Decode(line, a));
    ASSERT_EQ(got, UpperCaseText(volume, oneByOne, line)) << "line " << n;
    ASSERT_EQ(byReader.activeBlock, oneByOne.activeBlock) << "line " << n;
  }
}

std::vector<uint8_t> Packed(const char* name) {
  std::ifstream in(std::string(READER_CORPUS_DIR) + "/" + name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return {};
  PackResult packed = PackManuscript(text, name);
  return packed.ok() ? packed.image : std::vector<uint8_t>{};
}

enum class RunKind { kNone, kNotSplit, kSplit };

// DecodeRun of lines first..last from activeBlock `active` against decoding them one by one:
// kNoRun leaves activeBlock unchanged; a run leaves it as one by one does and holds each text
// at the start of one of its parts; a run that SplitRun accepts is exactly the texts.
RunKind ExpectRunAsOneByOne(const Volume& volume, uint16_t lineCount, uint16_t first, uint16_t last,
                            uint8_t active = 0) {
  VolumeView byRun, oneByOne;
  byRun.lineCount = oneByOne.lineCount = lineCount;
  byRun.activeBlock = oneByOne.activeBlock = active;
  UpperCaseLineReader reader(volume, byRun);
  std::vector<char> out(80 * 256 + 2 * UpperCaseLineReader::kRoom);
  const size_t size = reader.DecodeRun(first, last, out.data(), out.size());
  if (size == UpperCaseLineReader::kNoRun) {
    EXPECT_EQ(byRun.activeBlock, active);
    return RunKind::kNone;
  }
  const std::string run(out.data(), size);
  std::string want;
  std::vector<uint16_t> wantStarts;
  for (uint32_t n = first; n <= last; ++n) {
    const std::string text = UpperCaseText(volume, oneByOne, static_cast<uint16_t>(n));
    bool inRun = false;
    for (size_t at = 0; at <= size && !inRun; at = run.find('\r', at) + 1) {
      inRun = run.compare(at, text.size(), text) == 0;
      if (run.find('\r', at) == std::string::npos) break;
    }
    EXPECT_TRUE(inRun) << "line " << n;
    wantStarts.push_back(static_cast<uint16_t>(want.size()));
    want += text + '\r';
  }
  EXPECT_EQ(byRun.activeBlock, oneByOne.activeBlock);
  uint16_t starts[80];
  if (!UpperCaseLineReader::SplitRun(out.data(), size, last - first + 1, starts)) {
    EXPECT_NE(run, want);
    return RunKind::kNotSplit;
  }
  EXPECT_EQ(run, want) << "lines " << first << " to " << last;
  EXPECT_EQ(std::vector<uint16_t>(starts, starts + (last - first + 1)), wantStarts);
  return RunKind::kSplit;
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
    // Runs of up to 80 lines as the search takes them; most of them decode in one pass.
    int runs = 0, batches = 0;
    for (uint32_t first = 1; first <= count; first = first - first % 80 + 80, ++batches) {
      const auto last = static_cast<uint16_t>(std::min<uint32_t>(count, first - first % 80 + 79));
      runs +=
          ExpectRunAsOneByOne(volume, count, static_cast<uint16_t>(first), last) == RunKind::kSplit;
    }
    EXPECT_GT(runs, batches * 9 / 10);
  }
}

TEST(UpperCaseLineReader, RunsOnlyOverLinesStoredOneAfterAnother) {
  ManuscriptHeader phraseCoded;
  phraseCoded.setPhraseCoded(1);
  const std::vector<std::string> lines = {"a\tb\x06 x\x05~\x9C\xFF", "\x7F\x90 the", "",
                                          std::string(255, 'q'), "tail"};
  const auto image = testing::BuildImage(phraseCoded, {lines, {"next block", "and more"}});
  // Where byte `at` of line n's stored bytes lies in the image (lines of the first block).
  const auto byteOf = [&image](int n, int at) {
    return header_layout::kSize + ManuscriptHeader(image.data()).lineIndex(n) +
           static_cast<size_t>(at);
  };
  const auto with = [&image](const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> changed = image;
    change(changed);
    return changed;
  };
  const auto setIndex = [](std::vector<uint8_t>& bytes, int n, uint16_t offset) {
    ManuscriptHeader h(bytes.data());
    h.setLineIndex(n, offset);
    h.CopyTo(bytes.data());
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    uint16_t first, last;
    RunKind run;
  };
  const std::vector<Case> cases = {
      {"lines of one block in order", image, 1, 5, RunKind::kSplit},
      {"a single line", image, 2, 2, RunKind::kSplit},
      {"into the next block", image, 4, 6, RunKind::kNone},
      {"beyond the last line", image, 6, 8, RunKind::kNone},
      {"line 0", image, 0, 3, RunKind::kNone},
      {"a text of 256 characters", with([&](auto& b) { b[byteOf(4, 0)] = 0xFE; }), 1, 5,
       RunKind::kNotSplit},
      {"a literal line", with([&](auto& b) { b[byteOf(4, 0)] = 1; }), 1, 4, RunKind::kNone},
      {"a line read twice", with([&](auto& b) { setIndex(b, 2, 0); }), 1, 3, RunKind::kNone},
      {"a line that starts inside another", with([&](auto& b) { setIndex(b, 2, 3); }), 1, 3,
       RunKind::kNone},
      {"a CR inside a line", with([&](auto& b) { b[byteOf(1, 2)] = 13; }), 1, 3,
       RunKind::kNotSplit},
      {"the last line without its CR", with([&](auto& b) { b[byteOf(5, 4)] = 'z'; }), 5, 5,
       RunKind::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Volume v(c.image);
    for (const uint8_t active : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
      EXPECT_EQ(ExpectRunAsOneByOne(v, 7, c.first, c.last, active), c.run);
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
    for (uint8_t active = 0; active <= 8; ++active) {
      SCOPED_TRACE(::testing::Message() << "activeBlock " << int{active});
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
  for (bool phraseCoded : {false, true}) {
    ManuscriptHeader h;
    h.setPhraseCoded(phraseCoded);
    const auto image = testing::BuildImage(h, {lines});
    const Volume volume(image);
    ExpectSameAsOneByOne(volume, static_cast<uint16_t>(lines.size()), 0,
                         static_cast<uint16_t>(lines.size() + 1));
  }
}

// Lines first..last decoded in a run with the filter and without: each line's part of the
// filtered run is its text, or empty when the text does not hold the pattern. Gives how many
// lines the filter left out.
size_t ExpectFilteredRunAsUnfiltered(const Volume& volume, uint16_t count, uint16_t first,
                                     uint16_t last, const LineCharacterFilter& filter,
                                     const std::string& pattern) {
  const auto lines = static_cast<size_t>(last - first + 1);
  std::vector<char> plain(80 * 256 + 2 * UpperCaseLineReader::kRoom);
  std::vector<char> filtered(plain.size());
  VolumeView a, b;
  a.lineCount = b.lineCount = count;
  const size_t plainSize =
      UpperCaseLineReader(volume, a).DecodeRun(first, last, plain.data(), plain.size());
  const size_t filteredSize = UpperCaseLineReader(volume, b).DecodeRun(first, last, filtered.data(),
                                                                       filtered.size(), &filter);
  EXPECT_EQ(a.activeBlock, b.activeBlock);
  if (plainSize == UpperCaseLineReader::kNoRun) {
    EXPECT_EQ(filteredSize, UpperCaseLineReader::kNoRun);
    return 0;
  }
  std::vector<uint16_t> plainStarts(lines + 1), filteredStarts(lines + 1);
  if (!UpperCaseLineReader::SplitRun(plain.data(), plainSize, lines, plainStarts.data())) return 0;
  EXPECT_TRUE(
      UpperCaseLineReader::SplitRun(filtered.data(), filteredSize, lines, filteredStarts.data()));
  plainStarts[lines] = static_cast<uint16_t>(plainSize);
  filteredStarts[lines] = static_cast<uint16_t>(filteredSize);
  size_t leftOut = 0;
  for (size_t k = 0; k < lines; ++k) {
    const std::string text(plain.data() + plainStarts[k], plainStarts[k + 1] - plainStarts[k] - 1);
    const std::string part(filtered.data() + filteredStarts[k],
                           filteredStarts[k + 1] - filteredStarts[k] - 1);
    if (part == text) continue;
    EXPECT_EQ(part, "") << "line " << first + k;
    EXPECT_EQ(text.find(pattern), std::string::npos) << "line " << first + k;
    ++leftOut;
  }
  return leftOut;
}

using FilterLevel = LineCharacterFilter::Level;

// Every level of instructions the filter can use on this processor, the portable one first.
std::vector<FilterLevel> ProcessorLevels() {
  std::vector<FilterLevel> levels;
  for (int level = 0; level <= static_cast<int>(LineCharacterFilter::ProcessorLevel()); ++level)
    levels.push_back(static_cast<FilterLevel>(level));
  return levels;
}

const char* LevelName(FilterLevel level) {
  constexpr const char* kNames[] = {"portable", "SSE2", "SSSE3", "AVX2"};
  return kNames[static_cast<int>(level)];
}

TEST(LineCharacterFilter, LeavesOutOnlyLinesWithoutThePatternInRunsOfBothNovels) {
  struct Case {
    const char* pattern;
    bool mostLeftOut;  // in Pride and Prejudice
  };
  const Case cases[] = {{"XYLOPHONES", true},
                        {"ELIZABETH BENNETT", true},
                        {"ELIZABETH", false},
                        {"WHICH WOULD BE", false},
                        {"THE THE ", false},
                        {"EEEE", false},
                        {"LIZA", false},
                        {"JANE", false},
                        {"\x9C"
                         "5",
                         false},
                        {"QUIXOTE", true},
                        {"MR. DARCY", false},
                        {"Z", false}};
  for (const char* name : {"pride-and-prejudice.txt", "northanger-abbey.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> image = Packed(name);
    if (image.empty()) GTEST_SKIP() << "corpus not found under " << READER_CORPUS_DIR;
    const Volume volume(image);
    const uint16_t count = volume.header.lineCount();
    for (const FilterLevel level : ProcessorLevels()) {
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " " << LevelName(level));
        const LineCharacterFilter filter(c.pattern, volume, level);
        size_t leftOut = 0;
        for (uint32_t first = 1; first <= count; first += 80) {
          const auto last = static_cast<uint16_t>(std::min<uint32_t>(count, first + 79));
          leftOut += ExpectFilteredRunAsUnfiltered(volume, count, static_cast<uint16_t>(first),
                                                   last, filter, c.pattern);
        }
        if (c.mostLeftOut && std::string(name) == "pride-and-prejudice.txt") {
          EXPECT_TRUE(filter.active());
          EXPECT_GT(leftOut, count / 2u);
        }
      }
    }
  }
}

// Which lines Sift keeps among lines of a's where Z is the rare character of "AZA" that it
// checks (where bytes are compared with values one by one, it checks characters alone; with
// table look-ups, the pairs AZ and ZA rule out no more of these lines than Z, whose check is the
// cheaper): by the characters each stored byte produces, in a phrase-coded volume and in one
// without phrase codes, at every level.
TEST(LineCharacterFilter, SiftKeepsTheLinesWhoseBytesProduceTheRareCharacter) {
  struct Case {
    std::string line;
    bool keptWithPhrases;
    bool keptWithout;
  };
  const std::vector<Case> cases = {
      {"aza", true, true},
      {"z", true, true},  // not "AZA", but a check of characters cannot tell
      {"Z" + std::string(70, 'a'), true, true},
      {std::string(70, 'a') + "z", true, true},
      {"\x91", true, false},  // the phrase "liza", or a letter of its own
      {"a\x91" + std::string(40, 'b'), true, false},
      {"aaaa", false, false},
      {"", false, false},
      {"\t\x06\x05~\xFF", false, false},  // a tab, markup, the hidden mark, 0xFF
      {std::string(200, 'a'), false, false},
      {std::string(130, 'a') + "z" + std::string(60, 'a'), true, true},
  };
  std::vector<std::string> lines(300, "aaaa aa a");
  for (const Case& c : cases) lines.push_back(c.line);
  for (const bool phraseCoded : {true, false}) {
    ManuscriptHeader header;
    header.setPhraseCoded(phraseCoded);
    const auto image = testing::BuildImage(header, {lines});
    const Volume volume(image);
    const uint8_t* const block = image.data() + header_layout::kSize;
    for (const FilterLevel level : ProcessorLevels()) {
      SCOPED_TRACE(::testing::Message()
                   << (phraseCoded ? "phrases " : "no phrases ") << LevelName(level));
      const LineCharacterFilter filter("AZA", volume, level);
      ASSERT_TRUE(filter.active());
      const int first = 301;
      const uint8_t* starts[LineCharacterFilter::kMaxSiftLines + 1];
      for (size_t k = 0; k <= cases.size(); ++k)
        starts[k] = block + volume.header.lineIndex(first + static_cast<int>(k));
      // The last line's end: its CR.
      starts[cases.size()] = starts[cases.size() - 1] + cases.back().line.size() + 1;
      const uint64_t kept = filter.Sift(starts, cases.size());
      for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ((kept >> k & 1) != 0,
                  phraseCoded ? cases[k].keptWithPhrases : cases[k].keptWithout)
            << "line " << k;
    }
  }
}

// Which lines Sift keeps for the pattern "TO" among lines that hold T and O apart, where the
// pair TO is what it checks with table look-ups (T or O alone would rule out none of them): a
// byte whose text holds the pair, or one whose text ends with T followed by one whose text
// starts with O, with bytes without text (markup) between them let through; the pair split over
// the 16- and 32-byte steps of the look-ups at every place; never over two lines. In a
// phrase-coded volume and in one without phrase codes, at each level of table look-ups.
TEST(LineCharacterFilter, SiftKeepsTheLinesWhoseBytesCanProduceThePair) {
  if (LineCharacterFilter::ProcessorLevel() < FilterLevel::kSsse3)
    GTEST_SKIP() << "no table look-ups (SSSE3)";
  struct Case {
    std::string line;
    bool keptWithPhrases;
    bool keptWithout;
  };
  std::vector<Case> cases = {
      {"to", true, true},
      {"aaTo", true, true},
      {"t", false, false},
      {"o", false, false},
      {"ot", false, false},
      {"t o", false, false},
      {"t\to", false, false},              // a tab is blanks
      {"t\x10o", true, true},              // <i> between: no text of its own
      {"t\x03\x04\x06\x05o", true, true},  // markup on and off between
      {"t~o", false, false},               // the hidden mark is a character of the text
      {"\xB3", true, false},               // " to" in one byte
      {"a\x81o", true, false},             // " that", then o
      {"t\x90", true, false},              // t, then "ought"
      {"\xFC\x10\xF7", true, false},       // "st", <i>, "ou"
      {"\x81\x94", false, false},          // " that", "ther"
      {"aat", false, false},               // ends with T, and the next line starts with O:
      {"oaa", false, false},               // not one line's pair
  };
  for (size_t before = 24; before <= 40; ++before)
    cases.push_back({std::string(before, 'a') + "to" + std::string(3, 'a'), true, true});
  std::vector<std::string> lines(300, "aaaa at oa");
  for (const Case& c : cases) lines.push_back(c.line);
  for (const bool phraseCoded : {true, false}) {
    SCOPED_TRACE(phraseCoded ? "phrases" : "no phrases");
    ManuscriptHeader header;
    header.setPhraseCoded(phraseCoded);
    const auto image = testing::BuildImage(header, {lines});
    const Volume volume(image);
    const uint8_t* const block = image.data() + header_layout::kSize;
    for (const FilterLevel level : ProcessorLevels()) {
      if (level < FilterLevel::kSsse3) continue;
      SCOPED_TRACE(LevelName(level));
      const LineCharacterFilter filter("TO", volume, level);
      ASSERT_TRUE(filter.active());
      // The lines sifted in groups that start at each of the first lines, so that every line
      // lies at many places in the steps of 16 and 32 bytes.
      for (size_t from = 0; from < 8; ++from) {
        const size_t count = cases.size() - from;
        ASSERT_LE(count, LineCharacterFilter::kMaxSiftLines);
        const int first = 301 + static_cast<int>(from);
        const uint8_t* starts[LineCharacterFilter::kMaxSiftLines + 1];
        for (size_t k = 0; k < count; ++k)
          starts[k] = block + volume.header.lineIndex(first + static_cast<int>(k));
        starts[count] = starts[count - 1] + cases.back().line.size() + 1;
        const uint64_t kept = filter.Sift(starts, count);
        for (size_t k = 0; k < count; ++k) {
          const Case& c = cases[from + k];
          EXPECT_EQ((kept >> k & 1) != 0, phraseCoded ? c.keptWithPhrases : c.keptWithout)
              << "line " << from + k << " from " << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace reader
