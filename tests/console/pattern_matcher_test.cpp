#include "console/pattern_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/upper_case.h"
#include "tests/console/find_pattern_reference.h"

namespace reader {
namespace {

// The matcher's answer for text held in a heap block of exactly its size, so that a read past
// either end shows under the address sanitizer.
int MatcherFind(const std::string& pattern, const std::string& text) {
  const auto bytes = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), bytes.get());
  const auto patternBytes = std::make_unique<char[]>(pattern.size());
  std::copy(pattern.begin(), pattern.end(), patternBytes.get());
  const PatternMatcher matcher(std::string_view(patternBytes.get(), pattern.size()));
  return matcher.Find(std::string_view(bytes.get(), text.size()));
}

void ExpectAgrees(const std::string& pattern, const std::string& text) {
  ASSERT_EQ(MatcherFind(pattern, text), test::FindPattern(pattern, text))
      << '"' << pattern << "\" in \"" << text << '"';
}

TEST(PatternMatcher, AgreesWithFindPatternOnCraftedCases) {
  const std::string tail = "XYLOPHONES";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AB", "XXAB"},
      {"A", "BAA"},
      {"ABC", "ABC"},
      {"ABC", "AB"},
      {"", "ABC"},
      {"A", ""},
      {"", ""},
      {"ABCDEFGHIJ", "ABCDEFGHI"},  // one longer than the text
      {"AAB", "AAAAAB"},
      {"ABA", "ABABA"},
      {"AA", "ABAA"},
      {"XAXA", "AXAXXAXA"},
      {"ab", "AB"},
      {"END", "THE END"},
      {"\xC4\xC4", "x\xC4\xC4"},
      {std::string("\0A", 2), std::string("B\0A", 3)},
      {std::string("\0\0", 2), std::string(40, '\0')},
      {"\xFF\x80", std::string(30, '\x80') + "\xFF\x80"},
      // First and last bytes match at many starts, the middle only at the end.
      {"AXXXA", "AYYYA AZZZA AXXYA AXXXA"},
      {"EE", std::string(60, 'E')},
      {"AAAAAAAAAB", std::string(100, 'A') + "B"},
      // A hit in each of the last starts of a text of 8 to 24 starts.
      {tail, std::string(7, '.') + tail},
      {tail, std::string(8, '.') + tail},
      {tail, std::string(9, '.') + tail},
      {tail, std::string(15, '.') + tail},
      {tail, std::string(16, '.') + tail},
      {tail, std::string(23, '.') + tail},
      {tail, std::string(23, '.') + tail + "."},
      // Only the first of two hits counts; a hit that starts past 255 gives what FindPattern
      // gives, its position cut to 8 bits.
      {"ON", "ONE ON"},
      {"ZZ", std::string(300, '.') + "ZZ"},
      {"Q", std::string(255, '.') + "Q"},
  };
  for (const auto& [pattern, text] : cases) ExpectAgrees(pattern, text);
}

TEST(PatternMatcher, AgreesWithFindPatternOnRandomTexts) {
  // Small alphabets give many partial matches; lengths cover texts shorter than the pattern, of
  // every count of starts up to a few words, and up to the longest decoded line.
  std::mt19937 random(20261220);
  const std::string alphabets[] = {"AB", "ABC", "EHT ", std::string("\0\x80\xFF", 3)};
  for (const std::string& alphabet : alphabets) {
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    const auto randomText = [&](size_t length) {
      std::string s;
      for (size_t i = 0; i < length; ++i) s += alphabet[pick(random)];
      return s;
    };
    for (size_t m = 1; m <= 12; ++m) {
      for (size_t n = 0; n <= 64; ++n) {
        const std::string text = randomText(n);
        ExpectAgrees(randomText(m), text);
        if (n >= m) {
          // A pattern taken from the text itself is always found somewhere.
          const size_t from = std::uniform_int_distribution<size_t>(0, n - m)(random);
          ExpectAgrees(text.substr(from, m), text);
        }
      }
    }
    for (const size_t n : {200u, 255u}) {
      const std::string text = randomText(n);
      for (const size_t m : {20u, 80u}) {
        ExpectAgrees(randomText(m), text);
        ExpectAgrees(text.substr(n - m), text);
      }
    }
  }
}

TEST(PatternMatcher, OffsetIsTheFirstOccurrenceInTextsOfAnyLength) {
  std::mt19937 random(80);
  std::uniform_int_distribution<int> letter('A', 'D');
  for (const size_t n : {0u, 15u, 16u, 17u, 31u, 33u, 1000u, 4000u}) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>(letter(random));
    for (const size_t m : {1u, 2u, 5u, 9u, 17u}) {
      std::string pattern;
      for (size_t i = 0; i < m; ++i) pattern += static_cast<char>(letter(random));
      for (const std::string& p :
           {pattern, text.substr(n / 2, m), text.substr(n - std::min(n, m))}) {
        const auto bytes = std::make_unique<char[]>(n);
        std::copy(text.begin(), text.end(), bytes.get());
        const size_t want = p.empty() ? PatternMatcher::npos : text.find(p);
        EXPECT_EQ(PatternMatcher(p).Offset(std::string_view(bytes.get(), n)),
                  want == std::string::npos ? PatternMatcher::npos : want)
            << p << " in a text of " << n;
      }
    }
  }
}

TEST(PatternMatcher, OneMatcherServesManyTexts) {
  const std::string pattern = "DARCY";
  const PatternMatcher matcher(pattern);
  EXPECT_EQ(matcher.Find("MR. DARCY"), 5);
  EXPECT_EQ(matcher.Find("MR. BINGLEY"), 0);
  EXPECT_EQ(matcher.Find("DARCY AND DARCY"), 1);
}

}  // namespace
}  // namespace reader
