// FindText against a plain line-by-line search (each line decoded, upper-cased and searched on
// its own) on random packed volumes: the hit line, the window, resumeLine, the marked cells,
// activeBlock, the failure message and the progress field at every keyboard test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/upper_case.h"
#include "search/find_text.h"
#include "tests/console/find_pattern_reference.h"
#include "tests/search/search_fixture.h"
#include "tests/support/volume_builder.h"
#include "volume/line_decoder.h"
#include "volume/section_lookup.h"
#include "volume/volume.h"

namespace reader::test {
namespace {

using CellList = std::vector<std::pair<int, int>>;

// Random manuscripts: words in both cases, accented code page 437 letters (literal lines in a
// phrase-coded volume), tabs, markup tags, hidden marks, long lines, sections.
class ManuscriptMaker {
 public:
  explicit ManuscriptMaker(uint32_t seed) : rng_(seed) {}

  std::string Make() {
    margin_ = Pick(0, 3) == 0 ? Pick(1, 8) : 0;
    std::string text = "@menu off\n";
    if (Pick(0, 2) == 0) text += "@phrases off\n";
    if (margin_ > 0) text += "@margin " + std::to_string(margin_) + "\n";
    const int lines = Pick(3000, 9000);
    int sinceSection = 0;
    for (int n = 1; n <= lines; ++n) {
      if (n > 1 && sinceSection > 20 && Pick(0, 400) == 0) {
        text += "@section Part " + std::to_string(n) + "\n";
        sinceSection = 0;
      }
      ++sinceSection;
      text += Line() + "\n";
    }
    return text;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  std::string Word() {
    static const char* const kWords[] = {"the",
                                         "needle",
                                         "Needle",
                                         "NEEDLE",
                                         "haystack",
                                         "ought",
                                         "thing",
                                         "about",
                                         "caf\x82",
                                         "CAF\x90",
                                         "na\x8bve",
                                         "\x84hnlich",
                                         "\x9c"
                                         "5",
                                         "\x7fmark",
                                         "stra\xe1"
                                         "e",
                                         "Garcon",
                                         "gar\x87on",
                                         "x",
                                         "qz",
                                         "It",
                                         "I",
                                         "where",
                                         "iNNer",
                                         "zz",
                                         "end.",
                                         "(a)",
                                         "b<c",
                                         "tilde",
                                         "\xff"
                                         "nb",
                                         "\xaa\xab"};
    const int choice = Pick(0, static_cast<int>(std::size(kWords)) + 8);
    std::string w = choice < static_cast<int>(std::size(kWords)) ? kWords[choice]
                                                                 : std::to_string(Pick(0, 99999));
    switch (Pick(0, 12)) {
      case 0:
        return "<b>" + w + "</b>";
      case 1:
        return "<i>" + w;
      case 2:
        return w + "</u>";
      case 3:
        return w.substr(0, 1) + "~" + w.substr(1);
      case 4:
        return "\t" + w;
      default:
        return w;
    }
  }

  // The line's length as the packer limits it: tabs as 8, markup codes and "~" as 1.
  static int Width(const std::string& line) {
    static const char* const kTags[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"};
    int width = 0;
    for (size_t i = 0; i < line.size();) {
      bool tag = false;
      for (const char* t : kTags) {
        const std::string_view tv(t);
        if (line.compare(i, tv.size(), tv) == 0) {
          width += 1;
          i += tv.size();
          tag = true;
          break;
        }
      }
      if (tag) continue;
      width += line[i] == '\t' ? 8 : 1;
      ++i;
    }
    return width;
  }

  std::string Line() {
    const int kind = Pick(0, 60);
    if (kind == 0) return "";
    const int limit = 255 - margin_;
    const int target = kind <= 2 ? limit - Pick(0, 12) : Pick(1, 80);
    std::string line = kind == 3 ? "\x01" : "";
    while (true) {
      std::string next = line.empty() || line == "\x01" ? Word() : line + " " + Word();
      if (Width(next) > target) break;
      line = std::move(next);
    }
    // Fill a long line up to its width with letters.
    while (kind <= 2 && Width(line) < target) line += static_cast<char>('a' + Pick(0, 25));
    if (line.empty()) line = "w";
    return line;
  }

  std::mt19937 rng_;
  int margin_ = 0;
};

struct Expected {
  uint32_t hitLine = 0;  // 0: no hit
  size_t position = 0;
  uint8_t activeBlock = 0;
  std::vector<std::string> progress;
  bool progressMeaningful = true;
};

class FindTextReferenceTest : public SearchTest {
 protected:
  std::string PlainText(uint16_t n, ReaderState& scratch) {
    std::string text;
    DecodeLineText(reader->volume, scratch, n, text, false);
    return text;
  }

  // The search loop written out line by line, on a copy of the state.
  Expected Reference(bool repeat) {
    ReaderState scratch = state();
    Expected e;
    const uint32_t first = scratch.searchFirst;
    const uint32_t last = scratch.searchLast;
    const uint32_t start = repeat ? scratch.resumeLine : scratch.globalSearch ? 1u : first;
    e.progressMeaningful = start >= first;
    std::string shown = "    ";
    e.activeBlock = scratch.activeBlock;
    for (uint32_t line = start; line <= last; ++line) {
      if (line % 80 == 0 && !(repeat && line == start)) {
        e.progress.push_back(shown);
        const double percentage = static_cast<double>(static_cast<uint16_t>(line - first)) /
                                  static_cast<double>(static_cast<uint16_t>(last - first + 1)) *
                                  100.0;
        char field[16];
        std::snprintf(field, sizeof field, "%3d%%", static_cast<int>(std::round(percentage)));
        shown = field;
      }
      if (line == 0) continue;
      const std::string text = UpperCase(PlainText(static_cast<uint16_t>(line), scratch));
      e.activeBlock = scratch.activeBlock;
      const size_t position = test::FindPattern(scratch.searchPattern, text);
      if (position > 0) {
        e.hitLine = line;
        e.position = position;
        return e;
      }
    }
    return e;
  }

  // The cells the hit takes on its row when the line is not scrolled: each character of the
  // plain text one column, "~" none. Only columns up to 72 are compared: beyond them a tab or a
  // phrase that does not fit changes the layout.
  CellList ExpectedCells(uint32_t line, size_t position, size_t length, int row, int& limit) {
    ReaderState scratch = state();
    const std::string text = PlainText(static_cast<uint16_t>(line), scratch);
    CellList cells;
    int col = reader->volume.header.leftMargin() + 1;
    limit = 72;
    for (size_t i = 0; i < text.size() && i < position - 1 + length; ++i) {
      if (text[i] == '~') continue;
      if (i >= position - 1 && col <= limit) cells.emplace_back(col, row);
      ++col;
    }
    return cells;
  }

  void SearchAtRandom(uint32_t seed, int searches, const std::vector<std::string>& extra,
                      int& cases, int& hits);

  static std::string Message(bool repeat, bool global) {
    if (repeat) {
      return global ? "- Repeat (global) search unsuccessful -"
                    : "- Repeat (local) search unsuccessful -";
    }
    return global ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
  }

  // Runs the keys of one F or R, then compares FindText's outcome with the reference.
  void CheckSearch(bool repeat, const std::string& keys, const Expected& e, int& hits) {
    const uint16_t topBefore = state().topLine;
    const uint16_t resumeBefore = state().resumeLine;
    const size_t sleepsBefore = snoop.sleeps.size();
    const CellList markedBefore = MarkedCells();
    snoop.progress.clear();
    Keys().Type(keys);
    ASSERT_TRUE(Continue());
    if (e.progressMeaningful) {
      EXPECT_EQ(snoop.progress, e.progress);
    }
    EXPECT_EQ(state().activeBlock, e.activeBlock);
    if (e.hitLine == 0) {
      EXPECT_EQ(state().topLine, topBefore);
      EXPECT_EQ(state().resumeLine, resumeBefore);
      ASSERT_EQ(snoop.sleeps.size(), sleepsBefore + 1);
      EXPECT_NE(snoop.sleeps.back().find(Message(repeat, state().globalSearch)), std::string::npos)
          << snoop.sleeps.back();
      // The window is not redrawn: an earlier marking stays.
      EXPECT_EQ(MarkedCells(), markedBefore);
      return;
    }
    ++hits;
    EXPECT_EQ(snoop.sleeps.size(), sleepsBefore);
    EXPECT_EQ(state().resumeLine, e.hitLine + 1);
    const uint32_t top = e.hitLine + 1 <= 11 ? 1 : e.hitLine - 10;
    EXPECT_EQ(state().topLine, top);
    EXPECT_EQ(state().topIndex, top - 1);
    const int row = static_cast<int>(e.hitLine - top) + 2;
    int limit = 0;
    const CellList cells =
        ExpectedCells(e.hitLine, e.position, state().searchText.size(), row, limit);
    CellList marked;
    for (const auto& cell : MarkedCells())
      if (cell.first <= limit) marked.push_back(cell);
    EXPECT_EQ(marked, cells) << "hit on line " << e.hitLine << " at " << e.position;
    for (const auto& cell : MarkedCells()) EXPECT_EQ(cell.second, row);
  }
};

// A pattern for the volume: a piece of a line (so it is found), a piece across the end of one
// line and the start of the next (found only elsewhere), or letters found nowhere; in either
// case, and with accented letters or "~" only where typing is not needed.
std::string ChoosePattern(std::mt19937& rng, const std::vector<std::string>& texts, bool typed) {
  auto pick = [&rng](size_t low, size_t high) {
    return std::uniform_int_distribution<size_t>(low, high)(rng);
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    const size_t length = pick(0, 1) == 0 ? pick(1, 20) : pick(8, 20);
    const size_t n = pick(1, texts.size() - 1);
    std::string piece;
    switch (pick(0, 5)) {
      case 0: {  // across a line end
        const std::string joined = texts[n - 1] + texts[n];
        const size_t cut = texts[n - 1].size();
        if (cut == 0 || texts[n].empty() || length < 2) continue;
        const size_t before = pick(1, std::min(length - 1, cut));
        piece = joined.substr(cut - before, length);
        break;
      }
      case 1:
        piece = std::string(length, 'Q') + "j";
        piece.resize(length);
        if (length > 1) piece[length / 2] = 'v';
        break;
      default: {
        if (texts[n].size() < length) continue;
        piece = texts[n].substr(pick(0, texts[n].size() - length), length);
      }
    }
    for (char& c : piece) {
      if (c >= 'a' && c <= 'z' && pick(0, 1) == 0) {
        c = static_cast<char>(c - 32);
      } else if (c >= 'A' && c <= 'Z' && pick(0, 1) == 0) {
        c = static_cast<char>(c + 32);
      }
    }
    bool typeable = true;
    for (const char c : piece) {
      const auto b = static_cast<uint8_t>(c);
      if (b < 32 || b > 125) typeable = false;
    }
    if (typed && !typeable) continue;
    return piece;
  }
  return typed ? "absent" : "\x82zz";
}

// Searches on the open volume: F with a typed pattern in either scope from a random top line,
// or a pattern set directly (for bytes no key types) and repeated from a random line; each
// followed by several R. `extra` holds further patterns to choose from.
void FindTextReferenceTest::SearchAtRandom(uint32_t seed, int searches,
                                           const std::vector<std::string>& extra, int& cases,
                                           int& hits) {
  std::mt19937 rng(seed * 7919u);
  auto pick = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  // The plain texts of all lines, case kept, for choosing patterns.
  std::vector<std::string> texts;
  {
    ReaderState scratch = state();
    for (uint32_t n = 1; n <= state().lineCount; ++n)
      texts.push_back(PlainText(static_cast<uint16_t>(n), scratch));
  }
  auto choose = [&](bool typed) {
    if (!extra.empty() && pick(0, 2) == 0) {
      std::string piece = extra[static_cast<size_t>(pick(0, static_cast<int>(extra.size()) - 1))];
      if (!typed || piece.find('~') == std::string::npos) return piece;
    }
    return ChoosePattern(rng, texts, typed);
  };
  for (int search = 0; search < searches; ++search) {
    SCOPED_TRACE("search " + std::to_string(search));
    const auto top = static_cast<uint16_t>(pick(1, state().lineCount));
    state().topLine = top;
    state().topIndex = static_cast<uint16_t>(top - 1);
    const bool global = pick(0, 1) == 0;
    ReaderState& s = state();
    const bool typed = pick(0, 3) != 0;
    const std::string pattern = choose(typed);
    SCOPED_TRACE((typed ? "F " : "set ") + pattern);
    const bool keepGlobal = s.globalSearch;
    s.searchPattern = UpperCase(pattern);
    s.globalSearch = global;
    s.searchFirst = global ? 1 : SectionFirstLine(reader->volume, s, top);
    s.searchLast = global ? s.lineCount : SectionLastLine(reader->volume, s, top);
    if (typed) {
      const Expected e = Reference(false);
      s.globalSearch = keepGlobal;
      CheckSearch(false, "F" + pattern + "\r" + (global ? "g" : "L"), e, hits);
      EXPECT_EQ(state().searchText, pattern);
      EXPECT_EQ(state().globalSearch, global);
    } else {
      s.searchText = pattern;
      // From the range's start (or line 0), from a progress point (no test on the first line
      // of a repeat) or a line beside one, or from anywhere in the range.
      const int from = pick(0, 3);
      uint32_t resume = static_cast<uint32_t>(pick(s.searchFirst, s.searchLast));
      if (from == 0) resume = static_cast<uint32_t>(pick(0, 1)) + s.searchFirst - 1;
      if (from == 1)
        resume = std::max<uint32_t>(s.searchFirst, resume - resume % 80 +
                                                       79u * static_cast<uint32_t>(pick(0, 1)) +
                                                       static_cast<uint32_t>(pick(0, 2)));
      s.resumeLine = static_cast<uint16_t>(resume);
      const Expected e = Reference(true);
      CheckSearch(true, "R", e, hits);
    }
    ++cases;
    if (::testing::Test::HasFailure()) return;
    for (int repeat = pick(1, 5); repeat > 0; --repeat) {
      SCOPED_TRACE("R " + std::to_string(repeat));
      const Expected e = Reference(true);
      CheckSearch(true, "R", e, hits);
      ++cases;
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(FindTextReferenceTest, RandomVolumesFindWhatALineByLineSearchFinds) {
  int cases = 0;
  int hits = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    reader.reset();
    Open(MakeVolume(ManuscriptMaker(seed).Make()));
    ASSERT_FALSE(::testing::Test::HasFailure());
    SearchAtRandom(seed, 6, {}, cases, hits);
    if (::testing::Test::HasFailure()) return;
  }
  // Both outcomes were compared.
  EXPECT_GT(hits, 0);
  EXPECT_LT(hits, cases);
  RecordProperty("searches", cases);
  RecordProperty("hits", hits);
}

// Lines whose text passes 255 characters (the packer refuses them; the decoder cuts them at
// 255): pieces across the cut must not be found, pieces before it must.
TEST_F(FindTextReferenceTest, LinesCutAt255CharactersMatchALineByLineSearch) {
  int cases = 0;
  int hits = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&rng](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(rng);
    };
    std::string manuscript = "@unchecked\n@menu off\n";
    std::vector<std::string> extra;
    const int lines = pick(500, 2500);
    for (int n = 1; n <= lines; ++n) {
      std::string line;
      // Odd seeds: few long lines, just over the limit; even seeds: many, well over it.
      const bool sparse = seed % 2 == 1;
      const int length =
          pick(0, sparse ? 40 : 3) == 0 ? (sparse ? pick(250, 262) : pick(250, 400)) : pick(0, 70);
      std::string full;  // the text as the decoder would give it without the cut
      for (int i = 0; i < length; ++i) {
        const int kind = pick(0, sparse ? 200 : 60);
        const char c = kind == 0   ? '\t'
                       : kind == 1 ? '~'
                       : kind < 6  ? ' '
                                   : static_cast<char>('a' + pick(0, 25));
        line += c;
        full += c == '\t' ? std::string(8, ' ') : std::string(1, c);
      }
      if (full.size() > 256 && pick(0, 1) == 0) {
        // A piece that ends at characters 254 to 258: across the cut from 256 on.
        const auto end = static_cast<size_t>(pick(254, 258));
        const auto size = static_cast<size_t>(pick(2, 12));
        if (end <= full.size()) extra.push_back(full.substr(end - size, size));
      }
      manuscript += line + "\n";
    }
    reader.reset();
    Open(MakeVolume(manuscript));
    ASSERT_FALSE(::testing::Test::HasFailure());
    SearchAtRandom(seed, 8, extra, cases, hits);
    if (::testing::Test::HasFailure()) return;
  }
  // Both outcomes were compared.
  EXPECT_GT(hits, 0);
  EXPECT_LT(hits, cases);
  RecordProperty("searches", cases);
  RecordProperty("hits", hits);
}

// The cut at 255 characters inside a run of short lines: a piece that ends at character 255 is
// found, one that ends at 256 is not, also when a tab makes the line pass 255.
TEST_F(FindTextReferenceTest, PieceEndingBehindCharacter255IsNotFound) {
  struct Case {
    std::string line;  // line 40 of 100 short lines
    const char* pattern;
    bool found;
  };
  const std::vector<Case> cases = {
      {std::string(253, 'a') + "yz", "yz", true},
      {std::string(254, 'a') + "yz", "yz", false},
      {std::string(254, 'a') + "y", "ay", true},
      {std::string(254, 'a') + "yz", "y", true},
      {"\t" + std::string(246, 'a') + "yz", "yz", false},
      {"\t" + std::string(245, 'a') + "yz", "yz", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    std::string manuscript = "@unchecked\n@menu off\n";
    for (int n = 1; n <= 100; ++n) manuscript += (n == 40 ? c.line : "line") + "\n";
    reader.reset();
    Open(MakeVolume(manuscript));
    ReaderState& s = state();
    s.searchPattern = UpperCase(c.pattern);
    s.globalSearch = true;
    s.searchFirst = 1;
    s.searchLast = s.lineCount;
    const Expected e = Reference(false);
    EXPECT_EQ(e.hitLine, c.found ? 40u : 0u);
    int hits = 0;
    CheckSearch(false, std::string("F") + c.pattern + "\rG", e, hits);
  }
}

}  // namespace
}  // namespace reader::test
