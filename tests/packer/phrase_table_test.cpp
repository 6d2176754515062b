/*
 * Checks the fixed phrase table slot by slot: lengths, zero padding, allowed characters and no
 * duplicates, then a few entries at known codes.
 */
#include "volume/phrase_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace reader {
namespace {

TEST(PhraseTable, HasTheShapeTheDecoderExpects) {
  int byLength[6] = {};
  std::set<std::string> seen;
  for (int c = kFirstPhraseCode; c <= kLastPhraseCode; ++c) {
    const PhraseSlot& slot = kPhraseTable[static_cast<size_t>(c - kFirstPhraseCode)];
    ASSERT_GE(slot.length, 1) << c;
    ASSERT_LE(slot.length, 5) << c;
    ++byLength[slot.length];
    EXPECT_TRUE(seen.insert(std::string(slot.text())).second) << "duplicate at " << c;
    for (int i = slot.length; i < 5; ++i) EXPECT_EQ(slot.chars[i], 0) << c;
    // Code 0x9C stands for itself, so the rule of small letters, blanks and "I" cannot hold for
    // it.
    if (c == 0x9C) continue;
    for (char ch : slot.text())
      EXPECT_TRUE((ch >= 'a' && ch <= 'z') || ch == ' ' || ch == 'I') << c << ": " << ch;
  }
  // The five counts add up to 128, one slot for each code from 0x7F to 0xFE.
  EXPECT_EQ(byLength[1], 1);
  EXPECT_EQ(byLength[2], 50);
  EXPECT_EQ(byLength[3], 54);
  EXPECT_EQ(byLength[4], 20);
  EXPECT_EQ(byLength[5], 3);
}

TEST(PhraseTable, KeepsTheFixedEntries) {
  auto at = [](int c) { return std::string(kPhraseTable[static_cast<size_t>(c - 0x7F)].text()); };
  EXPECT_EQ(at(0x7F), " the");
  EXPECT_EQ(at(0x90), "ought");
  EXPECT_EQ(at(0x9C), std::string(1, '\x9C'));
  EXPECT_EQ(at(0xFE), "ge");
}

}  // namespace
}  // namespace reader
