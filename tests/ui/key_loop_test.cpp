/*
 * Drives the reader's main key loop with scripted keys and checks where the window ends up,
 * vertically through topLine and sideways through columnOffset. Each case builds a fresh
 * TestReader, queues its keys on the host and calls Run once, so no position carries over. Many
 * cases check the drawn rows as well as the state, which catches a move that was recorded but not
 * drawn. The expected numbers follow from the height: 25 rows less two bars leave 23 text rows,
 * and a page is one line less, 22.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

constexpr int kBlankRow = -1;

// The line number shown at the start of each text row ("Line n"), or kBlankRow.
std::vector<int> ShownLines(TestReader& t) {
  std::vector<int> shown;
  // The first and last rows are the bars, so element 0 is row 2 and line n of an unmoved window is
  // element n - 1.
  for (int row = 2; row <= t.state().screenRows - 1; ++row) {
    const std::string text = t.Row(row);
    // stoi stops at the first character that is not a digit, so the rest of the row does no harm.
    // A row scrolled sideways no longer starts with "Line " and counts as blank.
    shown.push_back(text.starts_with("Line ") ? std::stoi(text.substr(5)) : kBlankRow);
  }
  return shown;
}

TEST(PagingTest, PageDownStepsOneLineShortOfAPageAndStopsNearTheEnd) {
  TestReader t(NumberedLines(496));
  for (int i = 0; i < 23; ++i) t.host.Extended(key::kPgDn);
  t.Run();
  // 1, 23, 45, ... 485: 22 steps; the 23rd press does nothing.
  EXPECT_EQ(t.state().topLine, 485);
  EXPECT_EQ(t.state().topIndex, 484);
  const std::vector<int> shown = ShownLines(t);
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(shown[row - 2], row <= 13 ? 483 + row : kBlankRow) << "row " << row;
  }
  // The status field gives the last line shown, not the top one, and its share of the volume.
  EXPECT_EQ(t.Text(4, 25, 10), "  496 100%");
}

TEST(PagingTest, PageMovesOnA496LineVolume) {
  const struct {
    const char* name;
    std::vector<uint8_t> keys;
    int topLine;
  } cases[] = {
      {"PgDn twice", {key::kPgDn, key::kPgDn}, 45},
      {"End", {key::kEnd}, 474},
      {"End then PgDn", {key::kEnd, key::kPgDn}, 474},
      {"PgDn 22 times", std::vector<uint8_t>(22, key::kPgDn), 485},
      {"Up at line 1", {key::kUp}, 1},
      {"PgUp at line 1", {key::kPgUp}, 1},
      {"Home", {key::kEnd, key::kHome}, 1},
  };
  for (const auto& c : cases) {
    TestReader t(NumberedLines(496));
    for (uint8_t k : c.keys) t.host.Extended(k);
    t.Run();
    EXPECT_EQ(t.state().topLine, c.topLine) << c.name;
    // topIndex is the same position counted from 0 and must move together with topLine.
    EXPECT_EQ(t.state().topIndex, c.topLine - 1) << c.name;
    EXPECT_EQ(ShownLines(t)[0], c.topLine) << c.name;
  }
}

// Three starts around the page size: 485 - 22 = 463 is a full step, 20 has less than a page above
// it and stops at 1, and 23 - 22 lands on 1 exactly. The last start is reached with Space, which
// moves one line as Down does.
TEST(PagingTest, PageUpGoesBackAPageOrToTheStart) {
  TestReader fromEnd(NumberedLines(496));
  for (int i = 0; i < 22; ++i) fromEnd.host.Extended(key::kPgDn);
  fromEnd.host.Extended(key::kPgUp);
  fromEnd.Run();
  EXPECT_EQ(fromEnd.state().topLine, 463);

  TestReader from20(NumberedLines(496));
  for (int i = 0; i < 19; ++i) from20.host.Extended(key::kDown);
  from20.host.Extended(key::kPgUp);
  from20.Run();
  EXPECT_EQ(from20.state().topLine, 1);
  EXPECT_EQ(ShownLines(from20)[0], 1);

  TestReader from23(NumberedLines(496));
  for (int i = 0; i < 22; ++i) from23.host.Key(' ');
  from23.host.Extended(key::kPgUp);
  from23.Run();
  EXPECT_EQ(from23.state().topLine, 1);
}

TEST(PagingTest, DownStopsWhenTheLastLineIsOnTheBottomRow) {
  TestReader t(NumberedLines(30));
  for (int i = 0; i < 10; ++i) t.host.Extended(key::kDown);
  t.Run();
  EXPECT_EQ(t.state().topLine, 8);  // line 30 on row 24
  EXPECT_EQ(ShownLines(t).back(), 30);
}

// Fifty rows leave 48 for text, so two pages go 1, 48, 95 and the bottom row shows 95 + 47 = 142.
TEST(PagingTest, FiftyRowScreenPagesBy47Lines) {
  TestReader t(NumberedLines(496), TestReader::Options{.rows = 50});
  t.host.Extended(key::kPgDn);
  t.host.Extended(key::kPgDn);
  t.Run();
  EXPECT_EQ(t.state().topLine, 95);
  EXPECT_EQ(ShownLines(t).front(), 95);
  EXPECT_EQ(ShownLines(t).back(), 142);

  TestReader end(NumberedLines(496), TestReader::Options{.rows = 50});
  end.host.Extended(key::kEnd);
  end.Run();
  EXPECT_EQ(end.state().topLine, 496 - 47);
  EXPECT_EQ(ShownLines(end).back(), 496);
}

TEST(PagingTest, AVolumeThatFitsTheWindowNeverMoves) {
  // 23 lines fill the window exactly, the largest volume that has nowhere to move.
  for (int lines : {1, 10, 22, 23}) {
    TestReader t(NumberedLines(lines));
    for (uint8_t k : {key::kEnd, key::kPgDn, key::kDown, key::kCtrlPgDn, key::kUp, key::kPgUp}) {
      t.host.Extended(k);
    }
    t.host.Key(' ');
    t.Run();
    EXPECT_EQ(t.state().topLine, 1) << lines;
    EXPECT_EQ(t.state().topIndex, 0) << lines;
    EXPECT_EQ(ShownLines(t)[static_cast<size_t>(lines - 1)], lines) << lines;
  }
}

// Every extended key of the loop, with its aliases: the upper-casing of scan codes folds
// 0x61..0x7A onto 0x41..0x5A. Each starts from topLine 45.
TEST(KeyTableTest, ExtendedKeysAndTheirAliases) {
  // The plain H and O cases carry the same bytes as the scan codes of Up and End. They must not
  // move the window, because only the extended mark makes such a byte a cursor key.
  const struct {
    const char* name;
    bool extended;
    uint8_t code;
    int topLine;
  } cases[] = {
      {"Up", true, key::kUp, 44},
      {"Alt-F1", true, key::kAltF1, 44},
      {"Down", true, key::kDown, 46},
      {"Alt-F9", true, key::kAltF9, 46},
      {"Space", false, ' ', 46},
      {"PgDn", true, key::kPgDn, 67},
      {"Alt-F10", true, key::kAltF10, 67},
      {"PgUp", true, key::kPgUp, 23},
      {"Alt-F2", true, key::kAltF2, 23},
      {"Home", true, key::kHome, 1},
      {"Ctrl-F10", true, key::kCtrlF10, 1},
      {"Ctrl-PgUp", true, key::kCtrlPgUp, 1},
      {"End", true, key::kEnd, 474},
      {"Alt-F8", true, key::kAltF8, 474},
      {"Ctrl-PgDn", true, key::kCtrlPgDn, 474},
      {"Shift-F3", true, key::kShiftF3, 474},
      {"Ctrl-Home", true, key::kCtrlHome, 45},
      {"Ctrl-End", true, key::kCtrlEnd, 45},
      {"F1", true, key::kF1, 45},
      {"plain H", false, 'H', 45},
      {"plain O", false, 'O', 45},
      {"x", false, 'x', 45},
  };
  for (const auto& c : cases) {
    TestReader t(NumberedLines(496));
    t.host.Extended(key::kPgDn);
    t.host.Extended(key::kPgDn);
    if (c.extended) {
      t.host.Extended(c.code);
    } else {
      t.host.Key(c.code);
    }
    t.Run();
    EXPECT_EQ(t.state().topLine, c.topLine) << c.name;
    EXPECT_EQ(ShownLines(t)[0], c.topLine) << c.name;
  }
}

TEST(KeyTableTest, LastKeyHoldsTheUpperCasedCode) {
  TestReader t(NumberedLines(30));
  t.host.Extended(key::kAltF9);
  t.Run();
  EXPECT_EQ(t.state().lastKey, 0x50);
  EXPECT_TRUE(t.reader().input.extendedKey());
  EXPECT_EQ(t.state().topLine, 2);

  TestReader x(NumberedLines(30));
  x.host.Key('x');
  x.Run();
  EXPECT_EQ(x.state().lastKey, 'X');
}

TEST(ColumnOffsetTest, ArrowsTabAndShiftTabStayInBounds) {
  // Right stops at 186. Tab adds 8 only while the offset is below 186, so 185 gives 193, the
  // furthest offset reached here, and from 186 on Tab does nothing. Shift-Tab takes off 8 and
  // stops at 0: 5 and 8 both give 0, 9 gives 1.
  const struct {
    const char* name;
    int rights;                                  // Right presses first
    std::vector<std::pair<bool, uint8_t>> keys;  // then these (extended, code)
    int offset;
  } cases[] = {
      {"Right 200 times", 200, {}, 186},
      {"Alt-F6 200 times", 0, std::vector<std::pair<bool, uint8_t>>(200, {true, key::kAltF6}), 186},
      {"Tab from 185", 185, {{false, key::kTab}}, 193},
      {"Tab at 186", 186, {{false, key::kTab}}, 186},
      {"Tab at 193", 185, {{false, key::kTab}, {false, key::kTab}}, 193},
      {"Right at 193", 185, {{false, key::kTab}, {true, key::kRight}}, 193},
      {"Shift-Tab from 5", 5, {{true, key::kShiftTab}}, 0},
      {"Shift-Tab from 8", 8, {{true, key::kShiftTab}}, 0},
      {"Shift-Tab from 9", 9, {{true, key::kShiftTab}}, 1},
      {"Left at 0", 0, {{true, key::kLeft}}, 0},
      {"Left from 1", 1, {{true, key::kLeft}}, 0},
      {"Alt-F4 from 1", 1, {{true, key::kAltF4}}, 0},
      {"Alt-F4 from 3", 3, {{true, key::kAltF4}}, 2},
      {"Tab, Tab, Left", 0, {{false, key::kTab}, {false, key::kTab}, {true, key::kLeft}}, 15},
  };
  for (const auto& c : cases) {
    TestReader t(NumberedLines(30));
    for (int i = 0; i < c.rights; ++i) t.host.Extended(key::kRight);
    for (const auto& [extended, code] : c.keys) {
      if (extended) {
        t.host.Extended(code);
      } else {
        t.host.Key(code);
      }
    }
    t.Run();
    EXPECT_EQ(t.state().columnOffset, c.offset) << c.name;
    EXPECT_EQ(t.state().topLine, 1) << c.name;
  }
}

TEST(ColumnOffsetTest, SidewaysMovesRedrawTheText) {
  // The alphabet is the first line, on row 2. One Tab shifts it by 8, so a to h leave the screen.
  TestReader t("abcdefghijklmnopqrstuvwxyz\n" + NumberedLines(30));
  t.host.Key(key::kTab);
  t.Run();
  EXPECT_EQ(t.state().columnOffset, 8);
  EXPECT_EQ(t.Row(2).find("abcdefgh"), std::string::npos);
  EXPECT_NE(t.Row(2).find("klmnop"), std::string::npos);
}

TEST(KeyLoopTest, QuitKeysEndTheLoopWithoutAQuestion) {
  for (uint8_t q : {uint8_t{'q'}, uint8_t{'Q'}}) {
    TestReader t(NumberedLines(30));
    t.host.Key(q);
    t.host.Extended(key::kDown);  // never read
    const RunResult result = t.Run();
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0);
    // The unread Down shows that the loop ended at the quit key itself.
    EXPECT_EQ(t.host.pendingKeys(), 1u);
  }
}

TEST(KeyLoopTest, ExtendedQScanCodeIsNotQuit) {
  TestReader t(NumberedLines(30));
  t.host.Extended('Q');  // PgDn's scan code 0x51
  t.host.Extended('q');  // Alt-F10, the same after upper-casing
  const RunResult result = t.Run();
  EXPECT_TRUE(result.scriptExhausted);
  EXPECT_EQ(t.state().topLine, 23);
}

TEST(KeyLoopTest, CommandsAVolumeDoesNotOfferChangeNothing) {
  // Without a search text, R does nothing; M needs two menu entries; P and T need their right.
  const char* keys = "RrMmPpTt";
  TestReader t("@output none\n" + NumberedLines(100));
  t.host.Extended(key::kPgDn);
  t.host.Type(keys);
  t.Run();
  EXPECT_EQ(t.state().topLine, 23);
  EXPECT_EQ(ShownLines(t)[0], 23);
  EXPECT_EQ(t.Text(4, 25, 10), "   45  45%");
  EXPECT_FALSE(t.state().repeatSearch);
}

}  // namespace
}  // namespace reader::test
