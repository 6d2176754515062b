#include "host/terminal/key_sequences.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace reader {
namespace {

// Bindings as a terminal entry gives them: one sequence begins two longer ones, one key is a
// single byte.
KeySequences Sample() {
  KeySequences keys;
  keys.Add("\x1bOA", 1);
  keys.Add("\x1b[5~", 2);
  keys.Add("\x1b[5;5~", 3);
  keys.Add("\x1b[1", 4);
  keys.Add("\x1b[1;5D", 5);
  keys.Add("\x7f", 6);
  keys.Add("\x1bOA", 7);  // bound already: the first binding stays
  keys.Add("", 8);        // no sequence
  return keys;
}

struct FindCase {
  const char* name;
  std::string input;
  int code;
  size_t length;
  bool couldGrow;
};

TEST(KeySequencesTest, FindsTheLongestSequenceThatBeginsTheInput) {
  const FindCase cases[] = {
      {"whole key", "\x1bOA", 1, 3, false},
      {"key and more", "\x1bOAx", 1, 3, false},
      {"single byte key",
       "\x7f"
       "a",
       6, 1, false},
      {"not a key start", "a\x1bOA", 0, 0, false},
      {"Esc alone", "\x1b", 0, 0, true},
      {"cut short", "\x1b[5", 0, 0, true},
      {"the shorter of two", "\x1b[5~", 2, 4, false},
      {"the longer of two", "\x1b[5;5~q", 3, 6, false},
      {"a key that begins a longer one", "\x1b[1", 4, 3, true},
      {"the longer one cut short", "\x1b[1;5", 4, 3, true},
      {"the longer one", "\x1b[1;5D", 5, 6, false},
      {"the shorter and then other bytes", "\x1b[1x", 4, 3, false},
      {"no key", "\x1b[9~", 0, 0, false},
      {"Esc before a character",
       "\x1b"
       "a",
       0, 0, false},
      {"empty", "", 0, 0, false},
  };
  const KeySequences keys = Sample();
  for (const FindCase& c : cases) {
    const KeySequences::Match match = keys.Find(c.input);
    EXPECT_EQ(match.code, c.code) << c.name;
    EXPECT_EQ(match.length, c.length) << c.name;
    EXPECT_EQ(match.couldGrow, c.couldGrow) << c.name;
  }
}

TEST(KeySequencesTest, AFallbackStaysApartFromTheEntrysKeys) {
  KeySequences keys = Sample();
  keys.AddApart("\x1b[A", 10);   // apart: taken
  keys.AddApart("\x1bOA", 11);   // the entry's own
  keys.AddApart("\x1b[5", 12);   // begins one of the entry's
  keys.AddApart("\x1b[1~", 13);  // begun by one of the entry's ("\x1b[1")
  EXPECT_EQ(keys.Find("\x1b[A").code, 10);
  EXPECT_EQ(keys.Find("\x1bOA").code, 1);
  EXPECT_EQ(keys.Find("\x1b[5").length, 0u);
  EXPECT_EQ(keys.Find("\x1b[1~").code, 4);
  EXPECT_EQ(keys.Find("\x1b[1~").length, 3u);
}

// Random bindings and inputs over a few bytes, so that sequences begin one another often,
// against the plain reading of the rule: of the bound sequences that begin the input the
// longest (the first bound of equal ones), and whether a longer one begins with the input.
TEST(KeySequencesTest, FindAgreesWithEveryBindingTriedInTurn) {
  std::mt19937 random(7);
  const std::string alphabet = "\x1b[O1;~";
  const auto text = [&](size_t most) {
    std::string t = "\x1b";
    for (size_t n = std::uniform_int_distribution<size_t>(0, most)(random); n > 0; --n)
      t += alphabet[random() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 200; ++round) {
    KeySequences keys;
    std::vector<std::pair<std::string, int>> bound;
    for (int k = 1; k <= 40; ++k) {
      bound.emplace_back(text(4), k);
      keys.Add(bound.back().first, k);
    }
    for (int n = 0; n < 50; ++n) {
      const std::string input = text(6);
      KeySequences::Match expected;
      for (const auto& [sequence, code] : bound) {
        if (input.starts_with(sequence) && sequence.size() > expected.length) {
          expected.code = code;
          expected.length = sequence.size();
        }
        if (sequence.size() > input.size() && sequence.starts_with(input))
          expected.couldGrow = true;
      }
      const KeySequences::Match match = keys.Find(input);
      ASSERT_EQ(match.code, expected.code) << round << " " << n;
      ASSERT_EQ(match.length, expected.length) << round << " " << n;
      ASSERT_EQ(match.couldGrow, expected.couldGrow) << round << " " << n;
    }
  }
}

}  // namespace
}  // namespace reader
