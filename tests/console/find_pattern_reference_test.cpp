#include "tests/console/find_pattern_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reader {
namespace {

using test::FindPattern;

struct FindCase {
  std::string pattern, text;
  int position;
};

TEST(FindPattern, Cases) {
  const std::vector<FindCase> cases = {
      {"AB", "XXAB", 3},
      {"A", "BAA", 2},
      {"ABC", "ABC", 1},
      {"ABC", "AB", 0},
      {"", "ABC", 0},
      {"A", "", 0},
      {"", "", 0},
      {"ABCDEFGH", "ABC", 0},        // longer than the text
      {"AB", "XABYAB", 2},           // the first of two
      {"AAB", "AAAAAB", 4},          // repeated bytes in pattern and text
      {"ABA", "ABABA", 1},           // overlapping occurrences
      {"AA", "ABAA", 3},             // the last byte also occurs earlier (zero mark)
      {"XAXA", "AXAXXAXA", 5},       // mismatch after the zero mark moves by one
      {"ab", "AB", 0},               // bytes compared exactly
      {"Z", "ABCDEFZ", 7},           // single byte at the end
      {"END", "THE END", 5},         // at the very end
      {"\xC4\xC4", "x\xC4\xC4", 2},  // bytes above 127
      {std::string("\0A", 2), std::string("B\0A", 3), 2},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindPattern(c.pattern, c.text), c.position)
        << '"' << c.pattern << "\" in \"" << c.text << '"';
  }
}

TEST(FindPattern, AgreesWithStringFindOnEveryAlignment) {
  const std::string text = "ABRACADABRA ABRACADABRA CADABRA AB";
  for (size_t from = 0; from < text.size(); ++from) {
    for (size_t len = 1; from + len <= text.size() && len <= 8; ++len) {
      const std::string pattern = text.substr(from, len);
      EXPECT_EQ(FindPattern(pattern, text), text.find(pattern) + 1) << pattern;
    }
  }
}

}  // namespace
}  // namespace reader
