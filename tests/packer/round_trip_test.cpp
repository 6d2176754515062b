// Real text packed and read back with the reader's own line decoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packer/pack.h"
#include "ui/reader_state.h"
#include "volume/line_decoder.h"
#include "volume/volume.h"

#ifndef READER_CORPUS_DIR
// Checks that packing keeps the text: each novel is read, split into lines and packed, and every
// decoded line must equal the manuscript line as Expected rewrites it. A novel too long for one
// volume is cut to its first 10000 lines, and that shortened list is both the packer's input and
// the yardstick. A small inline manuscript then covers markup, a tab and a leading at sign, with
// the markup codes kept and dropped.
#define READER_CORPUS_DIR ""
#endif

namespace reader {
namespace {

std::string ReadFile(const std::string& path) {
  // Binary mode leaves carriage returns as stored; SplitLines takes them off the line ends.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Stepping past the newline keeps empty lines inside the text but adds none after a final
    // newline: "a\n\nb\n" gives "a", "" and "b".
    start = end + 1;
  }
  return lines;
}

// The line as the volume should hold it: the novels' few non-ASCII characters folded or
// mapped by hand, independently of the packer's tables.
std::string Expected(std::string line) {
  const std::pair<std::string, std::string> replacements[] = {
      {"\xEF\xBB\xBF", ""},  {"\xE2\x80\x9C", "\""}, {"\xE2\x80\x9D", "\""},
      {"\xE2\x80\x98", "'"}, {"\xE2\x80\x99", "'"},  {"\xE2\x80\x94", "--"},
      {"\xC3\xAA", "\x88"},  {"\xC3\xA0", "\x85"},   {"\xC3\xA9", "\x82"},
  };
  // The search restarts at the front after each replacement and ends because no replacement
  // contains its own pattern. An é, two bytes in UTF-8, shrinks to the single byte 0x82.
  for (const auto& [from, to] : replacements)
    for (size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
  return line;
}

std::string Join(const std::vector<std::string>& lines, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

void ExpectEveryLineDecodes(const std::vector<uint8_t>& image,
                            const std::vector<std::string>& source) {
  Volume volume(image);
  ReaderState state;
  state.lineCount = volume.header.lineCount();
  // Equal counts keep source[n - 1] in range below, as volume lines are numbered from 1.
  ASSERT_EQ(state.lineCount, source.size());
  std::string kept, dropped;
  for (uint16_t n = 1; n <= state.lineCount; ++n) {
    const std::string want = Expected(source[n - 1]);
    DecodeLineText(volume, state, n, kept, true);
    DecodeLineText(volume, state, n, dropped, false);
    ASSERT_EQ(kept, want) << "line " << n;
    ASSERT_EQ(dropped, want) << "line " << n;
  }
}

class NovelRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(NovelRoundTrip, EveryLineDecodesToTheManuscriptLine) {
  const std::string path = std::string(READER_CORPUS_DIR) + "/" + GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not found: " << path;
  const std::string text = ReadFile(path);
  std::vector<std::string> lines = SplitLines(text);
  // The packer gives a leading @ a meaning of its own (@@ yields a literal one), so such a line
  // could not be compared as written.
  for (const std::string& line : lines) ASSERT_NE(line.rfind("@", 0), 0u);

  PackResult result = PackManuscript(text, GetParam());
  if (!result.ok()) {
    // Too long for one volume: the message names the block limit; test the first part.
    ASSERT_NE(result.errors.front().find("more than 7 blocks"), std::string::npos)
        << result.errors.front();
    lines.resize(10000);
    result = PackManuscript(Join(lines, lines.size()), GetParam());
    ASSERT_TRUE(result.ok()) << result.errors.front();
  }
  EXPECT_LT(result.stats.ratio(), 0.6);
  ExpectEveryLineDecodes(result.image, lines);
}

INSTANTIATE_TEST_SUITE_P(Corpus, NovelRoundTrip,
                         ::testing::Values("pride-and-prejudice.txt", "northanger-abbey.txt"));

TEST(RoundTrip, MarkupTabsAndLiteralLinesKeptAndDropped) {
  PackResult result = PackManuscript(
      "<b>the</b> cat\tsat ~here\n<i>caf\xC3\xA9</i> the\n@@the end\n<u>ought</u>\n", "m.txt");
  ASSERT_TRUE(result.ok()) << result.errors.front();
  Volume volume(result.image);
  ReaderState state;
  state.lineCount = volume.header.lineCount();
  // "\x10" is a separate literal because the c, a and f after it are hex digits and would be read
  // into the escape. The tab comes back as eight spaces, although "the cat" ends at column 7.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"\x06the\x05 cat        sat ~here", "the cat        sat ~here"},
      {"\x10"
       "caf\x82\x11 the",
       "caf\x82 the"},
      {"@the end", "@the end"},
      {"\x03ought\x04", "ought"},
  };
  std::string text;
  for (uint16_t n = 1; n <= want.size(); ++n) {
    DecodeLineText(volume, state, n, text, true);
    EXPECT_EQ(text, want[n - 1].first) << n;
    DecodeLineText(volume, state, n, text, false);
    EXPECT_EQ(text, want[n - 1].second) << n;
  }
}

}  // namespace
}  // namespace reader
