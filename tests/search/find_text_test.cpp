#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/upper_case.h"
#include "search/find_text.h"
#include "tests/search/search_fixture.h"
#include "tests/support/volume_builder.h"
#include "tests/volume/image_builder.h"

namespace reader::test {
namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kPgDn = 0x51;

using CellList = std::vector<std::pair<int, int>>;

// 1854 lines with "needle" on lines 5, 11, 100 (twice) and 1000.
std::string NeedleVolume() {
  return Lines(1854, {{5, "Line 5 has a Needle here"},
                      {11, "NEEDLE on line 11"},
                      {100, "Line 100: needle, needle"},
                      {1000, "Line 1000 needle"}});
}

TEST_F(SearchTest, HitsStandOnTheirRowsMarkedAndRepeatGoesOn) {
  // The needle volume with a needle on each of lines 1 to 12 too: up to line 11 a hit leaves
  // the first page on top, from line 12 on it stands on row 12.
  std::vector<std::pair<int, std::string>> lines = {{5, "Line 5 has a Needle here"},
                                                    {11, "NEEDLE on line 11"},
                                                    {100, "Line 100: needle, needle"},
                                                    {1000, "Line 1000 needle"}};
  for (const int n : {1, 2, 3, 4, 6, 7, 8, 9, 10, 12}) {
    lines.emplace_back(n, "Line " + std::to_string(n) + " needle");
  }
  Open(MakeVolume(Lines(1854, lines)));
  struct Step {
    const char* keys;
    int hitLine;
    int topLine;
    const char* rowText;
    CellList marked;
  };
  const std::vector<Step> steps = {
      {"Fneedle\r\r", 1, 1, "Line 1 needle", Cells(8, 13, 2)},
      {"R", 2, 1, "Line 2 needle", Cells(8, 13, 3)},
      {"R", 3, 1, "Line 3 needle", Cells(8, 13, 4)},
      {"R", 4, 1, "Line 4 needle", Cells(8, 13, 5)},
      {"R", 5, 1, "Line 5 has", Cells(14, 19, 6)},
      {"R", 6, 1, "Line 6 needle", Cells(8, 13, 7)},
      {"R", 7, 1, "Line 7 needle", Cells(8, 13, 8)},
      {"R", 8, 1, "Line 8 needle", Cells(8, 13, 9)},
      {"R", 9, 1, "Line 9 needle", Cells(8, 13, 10)},
      {"R", 10, 1, "Line 10 needle", Cells(9, 14, 11)},
      {"R", 11, 1, "NEEDLE on", Cells(1, 6, 12)},
      {"R", 12, 2, "Line 12 needle", Cells(9, 14, 12)},
      {"R", 100, 90, "Line 100:", Cells(11, 16, 12)},
      // The second "needle" on line 100 is skipped: a repeat starts on the next line.
      {"R", 1000, 990, "Line 1000 ", Cells(11, 16, 12)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.hitLine);
    Keys().Type(step.keys);
    ASSERT_TRUE(Continue());
    EXPECT_EQ(state().topLine, step.topLine);
    EXPECT_EQ(state().topIndex, step.topLine - 1);
    EXPECT_EQ(state().resumeLine, step.hitLine + 1);
    const int hitRow = step.hitLine - step.topLine + 2;
    EXPECT_TRUE(Row(hitRow).starts_with(step.rowText));
    EXPECT_EQ(MarkedCells(), step.marked);
    // The bars are whole again.
    EXPECT_TRUE(Row(rows()).starts_with(" L: "));
  }
  EXPECT_EQ(state().searchText, "needle");
  EXPECT_EQ(state().searchPattern, "NEEDLE");
}

TEST_F(SearchTest, LastHitLeavesBlankRowsBelowTheEnd) {
  Open(MakeVolume(Lines(100, {{95, "needle"}})));
  Keys().Type("Fneedle\r\r");
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().topLine, 85);
  EXPECT_EQ(Row(12).substr(0, 6), "needle");
  EXPECT_EQ(Row(17).substr(0, 8), "Line 100");
  EXPECT_EQ(Row(18), std::string(80, ' '));
  EXPECT_EQ(MarkedCells(), Cells(1, 6, 12));
}

TEST(SearchPercentage, DivisionFirstRoundedHalfAwayFromZero) {
  struct Case {
    uint16_t line, first, last, percent;
  };
  const std::vector<Case> cases = {
      {80, 1, 1854, 4},    {160, 1, 1854, 9},   {1840, 1, 1854, 99},
      {160, 100, 300, 30}, {240, 100, 300, 70}, {2, 1, 8, 13},  // 12.5
      {80, 80, 80, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchPercentage(c.line, c.first, c.last), c.percent)
        << c.line << " in " << c.first << ".." << c.last;
  }
}

TEST_F(SearchTest, ProgressEveryEightiethLineOfAGlobalSearch) {
  Open(MakeVolume(NeedleVolume()));
  Keys().Type("Fabsent\r\r");
  ASSERT_TRUE(Continue());
  // The keyboard is tested at lines 80, 160, ..., 1840; each test sees the value written at
  // the one before.
  ASSERT_EQ(snoop.progress.size(), 23u);
  EXPECT_EQ(snoop.progress[0], "    ");
  EXPECT_EQ(snoop.progress[1], "  4%");
  EXPECT_EQ(snoop.progress[2], "  9%");
  EXPECT_EQ(snoop.progress[22], " 95%");  // written at line 1760
  ASSERT_EQ(snoop.sleeps.size(), 1u);
  EXPECT_NE(snoop.sleeps[0].find("- Global search unsuccessful -"), std::string::npos);
}

TEST_F(SearchTest, NoProgressUnderEightyLines) {
  Open(MakeVolume(Lines(79, {})));
  Keys().Type("Fabsent\r\r");
  ASSERT_TRUE(Continue());
  EXPECT_TRUE(snoop.progress.empty());
}

TEST_F(SearchTest, LocalSearchCoversTheSectionOfTheTopLine) {
  // Sections from lines 100 and 301; six pages down put line 133 on top.
  std::string text = "@menu off\n";
  for (int n = 1; n <= 400; ++n) {
    if (n == 100) text += "@section Middle\n";
    if (n == 301) text += "@section Last\n";
    text += (n == 50 || n == 350 ? "needle " : "Line ") + std::to_string(n) + "\n";
  }
  Open(MakeVolume(text));
  for (int i = 0; i < 6; ++i) Keys().Extended(kPgDn);
  Keys().Type("Fneedle\rL");
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().topLine, 133);
  EXPECT_FALSE(state().globalSearch);
  EXPECT_EQ(state().searchFirst, 100);
  EXPECT_EQ(state().searchLast, 300);
  EXPECT_EQ(snoop.progress, (std::vector<std::string>{"    ", " 30%"}));
  ASSERT_EQ(snoop.sleeps.size(), 1u);
  EXPECT_NE(snoop.sleeps[0].find("- Local search unsuccessful -"), std::string::npos);
  EXPECT_EQ(state().resumeLine, 0);
}

TEST_F(SearchTest, EscAtTheTextPromptChangesNothing) {
  Open(MakeVolume(NeedleVolume()));
  const std::string bottom = Row(rows());
  Keys().Type("Fneedle");
  Keys().Key(kEsc);
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().searchText, "");
  EXPECT_EQ(state().searchFirst, 0);
  EXPECT_EQ(state().searchLast, 0);
  EXPECT_TRUE(snoop.progress.empty());
  EXPECT_TRUE(snoop.sleeps.empty());
  EXPECT_EQ(Row(rows()), bottom);
}

TEST_F(SearchTest, EscAtTheScopeQuestionKeepsTheTextAndSetsTheRange) {
  std::string text = "@menu off\n";
  for (int n = 1; n <= 400; ++n) {
    if (n == 100) text += "@section Middle\n";
    if (n == 301) text += "@section Last\n";
    text += "needle " + std::to_string(n) + "\n";
  }
  Open(MakeVolume(text));
  for (int i = 0; i < 6; ++i) Keys().Extended(kPgDn);
  state().globalSearch = false;
  Keys().Type("Fneedle\r");
  Keys().Key(kEsc);
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().searchText, "needle");
  EXPECT_EQ(state().searchPattern, "NEEDLE");
  EXPECT_FALSE(state().globalSearch);
  EXPECT_EQ(state().searchFirst, 100);
  EXPECT_EQ(state().searchLast, 300);
  EXPECT_EQ(state().topLine, 133);
  EXPECT_EQ(state().resumeLine, 0);
  EXPECT_TRUE(MarkedCells().empty());
  EXPECT_TRUE(Row(rows()).starts_with(" L: "));
}

// Esc shows after the keyboard test at line 80 and is noticed at line 160.
class EscDuringSearchTest : public SearchTest {
 protected:
  void SearchWithEsc(int hitLine) {
    Open(MakeVolume(Lines(1854, {{hitLine, "needle"}})));
    Keys().Type("Fneedle\r\r");
    Keys().Key(kEsc, 1);
    Keys().Key('N');  // for the Quit question that Esc asks when the search has ended first
    ASSERT_TRUE(Continue());
  }
};

TEST_F(EscDuringSearchTest, HitBeforeTheNextTestIsStillFound) {
  SearchWithEsc(150);
  EXPECT_EQ(state().topLine, 140);
  EXPECT_EQ(state().resumeLine, 151);
  EXPECT_EQ(MarkedCells(), Cells(1, 6, 12));
}

TEST_F(EscDuringSearchTest, StopsAtTheNextTestWithTheWindowUnchanged) {
  SearchWithEsc(170);
  EXPECT_EQ(snoop.progress.size(), 2u);
  EXPECT_EQ(state().topLine, 1);
  EXPECT_EQ(state().resumeLine, 0);
  EXPECT_TRUE(snoop.sleeps.empty());
  EXPECT_TRUE(MarkedCells().empty());
  EXPECT_TRUE(Row(rows()).starts_with(" L: "));
  EXPECT_EQ(Row(2).substr(0, 7), "Line 1 ");
}

TEST_F(SearchTest, EmptySearchTextFindsNothingAndRepeatIsNotOffered) {
  Open(MakeVolume(NeedleVolume()));
  Keys().Type("F\r\r");
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().searchText, "");
  EXPECT_EQ(snoop.progress.size(), 23u);
  ASSERT_EQ(snoop.sleeps.size(), 1u);
  EXPECT_NE(snoop.sleeps[0].find("- Global search unsuccessful -"), std::string::npos);
  EXPECT_EQ(Keys().elapsedMs(), 1500u);
  Keys().Type("R");
  ASSERT_TRUE(Continue());
  EXPECT_EQ(snoop.progress.size(), 23u);
  EXPECT_EQ(snoop.sleeps.size(), 1u);
}

TEST_F(SearchTest, FailureMessagesByRepeatAndScope) {
  Open(MakeVolume(Lines(200, {{30, "needle"}})));
  struct Step {
    const char* keys;
    const char* message;
  };
  const std::vector<Step> steps = {
      {"Fabsent\r\r", "- Global search unsuccessful -"},
      {"Fneedle\r\rR", "- Repeat (global) search unsuccessful -"},
      {"Fabsent\rL", "- Local search unsuccessful -"},
      {"Fneedle\rLR", "- Repeat (local) search unsuccessful -"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.message);
    snoop.sleeps.clear();
    snoop.sleepAttrs.clear();
    Keys().Type(step.keys);
    ASSERT_TRUE(Continue());
    ASSERT_EQ(snoop.sleeps.size(), 1u);
    const std::string message = step.message;
    const size_t at = (80 - message.size()) / 2;
    EXPECT_EQ(snoop.sleeps[0],
              std::string(at, ' ') + message + std::string(80 - at - message.size(), ' '));
    EXPECT_EQ(static_cast<uint8_t>(snoop.sleepAttrs[0][at]), 0x0E);
    EXPECT_TRUE(Row(rows()).starts_with(" L: "));
  }
}

TEST_F(SearchTest, RepeatSearchesTheRangeOfTheLastFindWhateverOutputChoseSince) {
  // Sections from lines 1 and 100; "needle" on lines 5, 50 and 150. An output command whose
  // range question is answered and whose next prompt is left with Esc sets its own range.
  std::string text = "@menu off\n@section First\n";
  for (int n = 1; n <= 300; ++n) {
    if (n == 100) text += "@section Second\n";
    text += (n == 5 || n == 50 || n == 150 ? "needle " : "Line ") + std::to_string(n) + "\n";
  }
  struct Case {
    const char* find;    // the F that sets the range, and its first hit on line 5
    const char* output;  // an output command that chooses another range, then Esc
  };
  const std::vector<Case> cases = {{"Fneedle\r\r", "TC"},
                                   {"Fneedle\r\r", "TS"},
                                   {"Fneedle\r\r", "P\rC"},
                                   {"Fneedle\rL", "TW"},
                                   {"Fneedle\rL", "TC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " then " + c.output);
    reader.reset();
    Open(MakeVolume(text));
    Keys().Type(c.find);
    ASSERT_TRUE(Continue());
    ASSERT_EQ(state().resumeLine, 6);
    Keys().Type(c.output);
    Keys().Key(kEsc);
    ASSERT_TRUE(Continue());
    snoop.sleeps.clear();
    Keys().Type("R");
    ASSERT_TRUE(Continue());
    EXPECT_TRUE(snoop.sleeps.empty());
    EXPECT_EQ(state().resumeLine, 51);
    // A second repeat goes on in the same range: line 150 for the whole volume, nothing more
    // in the first section.
    const bool global = std::string(c.find).ends_with("\r\r");
    Keys().Type("R");
    ASSERT_TRUE(Continue());
    if (global) {
      EXPECT_EQ(state().resumeLine, 151);
    } else {
      ASSERT_EQ(snoop.sleeps.size(), 1u);
      EXPECT_NE(snoop.sleeps[0].find("- Repeat (local) search unsuccessful -"), std::string::npos);
    }
  }
}

TEST_F(SearchTest, HitsOnEitherSideOfAProgressPointAndNoneAcrossALineEnd) {
  // The lines between two progress points are searched together: hits on the first and the
  // last of them are found in order, the marking lands on the hit's own columns, and a text
  // that runs on from one line into the next is no hit.
  Open(MakeVolume(Lines(400, {{79, "needle at 79"},
                              {80, "at 80 needle"},
                              {159, "needle"},
                              {160, "needle"},
                              {238, "the end of nee"},
                              {239, "dle on 239"},
                              {400, "last needle"}})));
  struct Step {
    const char* keys;
    int hitLine;
    int markFrom;
  };
  const std::vector<Step> steps = {
      {"Fneedle\r\r", 79, 1}, {"R", 80, 7}, {"R", 159, 1}, {"R", 160, 1}, {"R", 400, 6}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.hitLine);
    Keys().Type(step.keys);
    ASSERT_TRUE(Continue());
    EXPECT_EQ(state().resumeLine, step.hitLine + 1);
    EXPECT_EQ(MarkedCells(), Cells(step.markFrom, step.markFrom + 5, 12));
  }
  EXPECT_TRUE(snoop.sleeps.empty());
}

// 3000 lines of 40 characters, two text blocks; the lines from..to hold "needle", and line
// `literal` is a literal line (an accented letter) that holds it too.
std::string TwoBlockText(int from, int to, int literal) {
  std::string text = "@menu off\n";
  for (int n = 1; n <= 3000; ++n) {
    std::string line = n == literal           ? "caf\xC3\xA9 needle"
                       : n >= from && n <= to ? "a needle on " + std::to_string(n)
                                              : "Line " + std::to_string(n);
    line.resize(40, '.');
    text += line + "\n";
  }
  return text;
}

TEST_F(SearchTest, HitsAroundABlockEndAndALiteralLine) {
  // The lines between two progress points are decoded in parts where they run into the next
  // block or hold a literal line; every hit is still found, in order.
  const uint16_t blockEnd =
      ManuscriptHeader(MakeVolume(TwoBlockText(0, 0, 0)).data()).blockLastLine(1);
  const int from = blockEnd - 3, to = blockEnd + 3, literal = blockEnd + 30;
  Open(MakeVolume(TwoBlockText(from, to, literal)));
  const uint16_t actualEnd = ManuscriptHeader(image.data()).blockLastLine(1);
  ASSERT_GT(actualEnd, from);
  ASSERT_LT(actualEnd, to);
  ASSERT_EQ(from / 80, literal / 80);  // one run of 80 holds both
  Keys().Type("Fneedle\r\r");
  for (int hit = from; hit <= to + 1; ++hit) {
    if (hit > from) Keys().Type("R");
    ASSERT_TRUE(Continue());
    const int want = hit > to ? literal : hit;
    EXPECT_EQ(state().resumeLine, want + 1);
    EXPECT_TRUE(Row(12).starts_with(want == literal ? "caf\xC3\xA9 needle" : "a needle on"));
  }
}

TEST_F(SearchTest, PatternWithACarriageReturnIsInNoLine) {
  // No line's text holds a CR, so such a pattern (which the text field cannot give) finds
  // nothing, not even where one line ends as it begins and the next goes on as it goes on.
  Open(MakeVolume(Lines(20, {{3, "ab"}, {4, "cd"}})));
  state().searchText = "b\rc";
  state().searchPattern = "B\rC";
  state().searchFirst = 1;
  state().searchLast = 20;
  state().resumeLine = 1;
  Keys().Type("R");
  ASSERT_TRUE(Continue());
  ASSERT_EQ(snoop.sleeps.size(), 1u);
  EXPECT_NE(snoop.sleeps[0].find("- Repeat (global) search unsuccessful -"), std::string::npos);
  EXPECT_EQ(state().resumeLine, 1);
}

TEST_F(SearchTest, CaseOfAToZIsIgnored) {
  Open(MakeVolume(Lines(20, {{7, "one nEeDlE here"}, {9, "NEEDLE"}, {12, "needles"}})));
  for (const char* typed : {"needle", "NEEDLE", "NeEdLe"}) {
    SCOPED_TRACE(typed);
    Keys().Type(std::string("F") + typed + "\r\r");
    ASSERT_TRUE(Continue());
    EXPECT_EQ(state().resumeLine, 8);
    EXPECT_EQ(MarkedCells(), Cells(5, 10, 8));
    Keys().Type("RR");
    ASSERT_TRUE(Continue());
    EXPECT_EQ(state().resumeLine, 13);
  }
}

TEST_F(SearchTest, AccentedLettersMatchExactly) {
  // e acute (0x82) and E acute (0x90) are not folded into each other.
  ManuscriptHeader h;
  h.setOutputRights(3);
  h.setMenuEntryCount(0);
  h.setSectionCount(0);
  h.setPhraseCoded(0);
  Open(testing::BuildImage(h, {{"first", "CAF\x90 upper", "caf\x82 lower", "CAFE plain"}}));
  struct Case {
    std::string text;
    uint16_t hitLine;
  };
  const std::vector<Case> cases = {{"caf\x82", 3}, {"CAF\x82", 3}, {"caf\x90", 2}, {"cafe", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitLine);
    // A repeat from line 1 searches with the stored pattern, as F would have left it.
    state().searchText = c.text;
    state().searchPattern = UpperCase(c.text);
    state().searchFirst = 1;
    state().searchLast = state().lineCount;
    state().resumeLine = 1;
    Keys().Type("R");
    ASSERT_TRUE(Continue());
    EXPECT_EQ(state().resumeLine, c.hitLine + 1);
  }
}

TEST_F(SearchTest, NoHitWhereALineTextIsCutOrEndsEarly) {
  // Text past the 255th character of a line, and bytes behind a CR inside a line's stored
  // bytes, belong to no line's text: "needle" there is no hit, the one on the last line is.
  ManuscriptHeader h;
  h.setOutputRights(3);
  h.setMenuEntryCount(0);
  h.setSectionCount(0);
  h.setPhraseCoded(1);
  h.setLeftMargin(0);
  Open(testing::BuildImage(
      h, {{"first", std::string(300, 'a') + "needle", "ab\rneedle", "a needle at the end"}}));
  state().searchText = "needle";
  state().searchPattern = "NEEDLE";
  state().searchFirst = 1;
  state().searchLast = state().lineCount;
  state().resumeLine = 1;
  Keys().Type("R");
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().resumeLine, 5);
  EXPECT_EQ(MarkedCells(), Cells(3, 8, 5));
}

TEST_F(SearchTest, ScopeQuestionOffersTheScopeInForce) {
  Open(MakeVolume(Lines(200, {})));
  Keys().Type("Fx\r");  // the script ends at the scope question
  ASSERT_TRUE(Continue());
  EXPECT_TRUE(Row(rows()).starts_with(" <G>lobal or <L>ocal search? G "));
  EXPECT_EQ(console.cursorColumn(), 30);
  EXPECT_EQ(console.cursorRow(), rows());

  Keys().Type("F\rL");  // Enter at the text prompt offering "x", then L
  ASSERT_TRUE(Continue());
  EXPECT_FALSE(state().globalSearch);
  Keys().Type("F\r");
  ASSERT_TRUE(Continue());
  EXPECT_TRUE(Row(rows()).starts_with(" <G>lobal or <L>ocal search? L "));
  snoop.sleeps.clear();
  Keys().Type("F\r\r");  // Enter at the scope question keeps the local scope
  ASSERT_TRUE(Continue());
  EXPECT_FALSE(state().globalSearch);
  ASSERT_EQ(snoop.sleeps.size(), 1u);
  EXPECT_NE(snoop.sleeps[0].find("- Local search unsuccessful -"), std::string::npos);
}

TEST_F(SearchTest, TextPromptLeftWithUpGoesOnToTheScope) {
  Open(MakeVolume(NeedleVolume()));
  Keys().Type("Fneedle");
  Keys().Extended(kUp);
  Keys().Key(kEnter);
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().searchText, "needle");
  EXPECT_EQ(state().resumeLine, 6);
  EXPECT_EQ(MarkedCells(), Cells(14, 19, 6));
}

// The marking follows the row as drawn: the margin, hidden marks, tabs and a sideways scroll
// move it with the hit, and only cells of the hit row within columns 1 to 80 are marked.
struct MarkCase {
  const char* name;
  const char* directives;
  std::string line;
  int rightPresses;
  CellList marked;
};

class MarkingTest : public SearchTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkingTest, MarksTheHitWhereTheRowShowsIt) {
  const MarkCase& c = GetParam();
  Open(MakeVolume(std::string("@menu off\n") + c.directives + "one\ntwo\n" + c.line + "\nfour\n"));
  for (int i = 0; i < c.rightPresses; ++i) Keys().Extended(kRight);
  Keys().Type("Fneedle\r\r");
  ASSERT_TRUE(Continue());
  EXPECT_EQ(state().resumeLine, 4);
  EXPECT_EQ(MarkedCells(), c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MarkingTest,
    ::testing::Values(MarkCase{"plain", "", "abc needle", 0, Cells(5, 10, 4)},
                      MarkCase{"margin", "@margin 5\n", "abc needle", 0, Cells(10, 15, 4)},
                      MarkCase{"hidden mark", "", "a~b needle", 0, Cells(4, 9, 4)},
                      MarkCase{"tab", "@margin 2\n", "\tneedle", 0, Cells(11, 16, 4)},
                      MarkCase{"scrolled", "", "abcdefneedle", 3, Cells(4, 9, 4)},
                      MarkCase{"partly scrolled off", "", "needle", 3, Cells(2, 3, 4)},
                      MarkCase{"past column 80", "@phrases off\n", std::string(77, 'x') + "needle",
                               0, Cells(78, 80, 4)}),
    [](const auto& param) {
      std::string name = param.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
}  // namespace reader::test
