#include "host/terminal/key_sequences.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace reader
