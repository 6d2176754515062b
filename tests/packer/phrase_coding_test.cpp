// The phrase coding of a line: always the fewest bytes, and it decodes back to the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packer/pack.h"
#include "packer/phrase_coder.h"
#include "volume/phrase_table.h"

namespace reader {
namespace {

std::string Expand(const std::string& coded) {
  std::string out;
  for (char ch : coded) {
    auto b = static_cast<uint8_t>(ch);
    out += IsPhraseCode(b) ? std::string(kPhraseTable[b - kFirstPhraseCode].text())
                           : std::string(1, ch);
  }
  return out;
}

// Longest match first, left to right: what a simple packer would do.
std::string GreedyCode(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    int bestCode = -1;
    size_t bestLength = 1;
    for (int c = kFirstPhraseCode; c <= kLastPhraseCode; ++c) {
      std::string_view p = kPhraseTable[c - kFirstPhraseCode].text();
      if (p.size() > bestLength && line.compare(i, p.size(), p) == 0) {
        bestCode = c;
        bestLength = p.size();
      }
    }
    out.push_back(bestCode < 0 ? line[i] : static_cast<char>(bestCode));
    i += bestLength;
  }
  return out;
}

// A string where taking the longest phrase first costs a byte: x = a + b with b a phrase, a
// a phrase whose tail starts a longer phrase c, so greedy takes c and leaves pieces behind.
std::string GreedyTrap() {
  std::vector<std::string> phrases;
  for (const PhraseSlot& slot : kPhraseTable)
    if (slot.length >= 2) phrases.emplace_back(slot.text());
  for (const std::string& a : phrases)
    for (const std::string& b : phrases) {
      std::string s = a + b;
      if (GreedyCode(s).size() > 2) return s;
    }
  return {};
}

TEST(PhraseCoding, BeatsLongestMatchFirstOnAConstructedLine) {
  std::string trap = GreedyTrap();
  ASSERT_FALSE(trap.empty()) << "the table has no such pair";
  std::string coded = PhraseCodeLine(trap);
  EXPECT_EQ(coded.size(), 2u) << trap;
  EXPECT_GT(GreedyCode(trap).size(), coded.size());
  EXPECT_EQ(Expand(coded), trap);
}

TEST(PhraseCoding, NeverLongerThanGreedyAndAlwaysDecodesBack) {
  const std::vector<std::string> lines = {
      "",
      "x",
      "It is a truth universally acknowledged, that a single man in possession",
      "of a good fortune, must be in want of a wife.",
      "I thought she ought to have gone there herself, and I should",
      "     indented     blanks      ",
      "\tTabs\tand \x06markup\x05 and ~hidden marks~ stay where they are",
      "price \x9C 5 and the rest",
  };
  for (const std::string& line : lines) {
    std::string coded = PhraseCodeLine(line);
    EXPECT_EQ(Expand(coded), line);
    EXPECT_LE(coded.size(), GreedyCode(line).size()) << line;
  }
  EXPECT_EQ(PhraseCodeLine(" the"), "\x7F");
  EXPECT_EQ(PhraseCodeLine("ought"), "\x90");
}

}  // namespace
}  // namespace reader
