#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/script_keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

// Two sections (for the menu), both output commands and information lines.
std::string ResizeManuscript() {
  return "@output both\n@info About this book\n@info Second line\n@section One\n" +
         NumberedLines(100) + "@section Two\n" + NumberedLines(396, "More ");
}

// The screen as the user sees it at one moment.
struct Shot {
  int rows = 0;
  std::vector<std::string> text;  // text[row - 1]
  std::vector<std::vector<uint8_t>> attrs;
  int cursorColumn = 0, cursorRow = 0;
  uint16_t topLine = 0;
};

Shot TakeShot(TestReader& t) {
  Shot shot;
  shot.rows = t.host.video().rows();
  for (int row = 1; row <= shot.rows; ++row) {
    shot.text.push_back(t.Row(row));
    std::vector<uint8_t> attrs;
    for (int col = 1; col <= 80; ++col) attrs.push_back(t.Attr(col, row));
    shot.attrs.push_back(attrs);
  }
  shot.cursorColumn = t.host.cursorColumn();
  shot.cursorRow = t.host.cursorRow();
  shot.topLine = t.state().topLine;
  return shot;
}

// Columns first..last of a row of a shot, characters and attributes.
std::string Cells(const Shot& shot, int row, int first, int last) {
  std::string cells;
  for (int col = first; col <= last; ++col) {
    cells += shot.text[row - 1][col - 1];
    cells += static_cast<char>(shot.attrs[row - 1][col - 1]);
  }
  return cells;
}

struct StateCase {
  const char* name;
  std::vector<ScriptKey> opening;
  int covers;  // columns 1..covers of the bottom row hold the state's own text
  bool menu = false;
  bool run = false;  // a run that tests the keyboard: the resize comes during it
  bool printerReady = true;
};

// Every state the reader can wait in, from line 45 of the text.
const std::vector<StateCase>& States() {
  static const std::vector<StateCase> states = {
      {"text window", {}, 0},
      {"contents menu", {{'M'}, {'T'}}, 0, true},
      {"Quit prompt", {{key::kEsc}}, 17},
      {"find field", {{'F'}, {'a'}, {'b'}}, 52},
      {"scope question", {{'F'}, {'z'}, {'z'}, {key::kEnter}}, 31},
      {"search run", {{'F'}, {'z'}, {'z'}, {key::kEnter}, {key::kEnter}}, 18, false, true},
      {"output range question", {{'T'}}, 67},
      {"file name field", {{'T'}, {key::kEnter}}, 59},
      {"overwrite question",
       {{'T'}, {key::kEnter}, {'x'}, {'.'}, {'t'}, {'x'}, {'t'}, {key::kEnter}},
       41},
      {"sending run", {{'T'}, {key::kEnter}, {'o'}, {'u'}, {'t'}, {key::kEnter}}, 30, false, true},
      {"printer kind question", {{'P'}}, 73},
      {"page length field", {{'P'}, {key::kEnter}, {key::kEnter}}, 60},
      {"pause question", {{'P'}, {key::kEnter}, {key::kEnter}, {key::kEnter}}, 33},
      {"printing run",
       {{'P'}, {key::kEnter}, {key::kEnter}, {key::kEnter}, {'N'}},
       34,
       false,
       true},
      {"printer message", {{'P'}}, 34, false, false, false},
      {"information box", {{'I'}}, 0},
      {"help box", {{'h'}}, 0},
  };
  return states;
}

// Every state, each height change: the top rows, a box in place, the state's own text and the
// cursor carried to the new bottom row, the bars on the new first and last rows.
TEST(ResizeTest, EveryStateIsLaidOutAgainAtTheNewHeight) {
  const struct { int from, to; } heights[] = {{25, 40}, {50, 30}, {25, 255}, {60, 25}};
  for (const auto& h : heights) {
    for (const StateCase& state : States()) {
      const std::string name = std::string(state.name) + ", " + std::to_string(h.from) + " to " +
                               std::to_string(h.to) + " rows";
      TestReader::Options options;
      options.rows = h.from;
      options.options.startLine = 45;
      TestReader t(ResizeManuscript(), options);
      { std::ofstream(t.host.scratch() / "x.txt") << "old\n"; }
      t.host.setPrinterReady(state.printerReady);
      std::vector<Shot> shots;
      const auto shoot = [&] { shots.push_back(TakeShot(t)); };
      t.host.OnKeyWait(shoot);
      if (state.run) t.host.OnKeyTest(shoot);
      Press(t.host, state.opening);
      t.host.Resize(h.to, state.run ? 1 : 0);
      t.Run();
      // The last shot before the change and the first after it.
      size_t after = 0;
      while (after < shots.size() && shots[after].rows != h.to) ++after;
      ASSERT_LT(after, shots.size()) << name;
      ASSERT_GT(after, 0u) << name;
      const Shot& old = shots[after - 1];
      const Shot& now = shots[after];
      const int last = std::min(h.from, h.to);
      EXPECT_EQ(t.state().screenRows, h.to) << name;
      EXPECT_EQ(now.topLine, old.topLine) << name;
      for (int row = 1; row <= last - 2; ++row) {
        EXPECT_EQ(Cells(now, row, 1, 80), Cells(old, row, 1, 80)) << name << ", row " << row;
      }
      if (state.menu) {
        EXPECT_EQ(Cells(now, h.to - 1, 1, 80), Cells(old, h.from - 1, 1, 80)) << name;
        EXPECT_EQ(Cells(now, h.to, 1, 80), Cells(old, h.from, 1, 80)) << name;
        EXPECT_EQ(now.cursorRow, h.to - 1) << name;
        EXPECT_EQ(now.cursorColumn, old.cursorColumn) << name;
        continue;
      }
      // The text window below the old rows, and the bottom bar with the new status field.
      for (int row = last - 1; row < h.to; ++row) {
        EXPECT_EQ(now.text[row - 1].substr(0, 5), row - 1 + 44 <= 100 ? "Line " : "More ")
            << name << ", row " << row;
      }
      EXPECT_EQ(Cells(now, h.to, 14, 80), Cells(old, h.from, 14, 80)) << name;
      if (state.covers > 0) {
        EXPECT_EQ(Cells(now, h.to, 1, state.covers), Cells(old, h.from, 1, state.covers)) << name;
      }
      if (state.covers < 13) {
        const int lastShown = std::min(44 + h.to - 2, 496);
        EXPECT_EQ(
            now.text[h.to - 1].substr(3, 5),
            std::string(5 - std::to_string(lastShown).size(), ' ') + std::to_string(lastShown))
            << name;
      }
      if (old.cursorRow == h.from) {
        EXPECT_EQ(now.cursorRow, h.to) << name;
        EXPECT_EQ(now.cursorColumn, old.cursorColumn) << name;
      }
    }
  }
}

// After the change every state goes on at the new height: an answer, a field being edited, a
// box closed, a run to its end; then the reader screen at the new height.
TEST(ResizeTest, EveryStateGoesOnAfterwards) {
  for (const StateCase& state : States()) {
    TestReader::Options options;
    options.options.startLine = 45;
    TestReader t(ResizeManuscript(), options);
    { std::ofstream(t.host.scratch() / "x.txt") << "old\n"; }
    t.host.setPrinterReady(state.printerReady);
    Press(t.host, state.opening);
    t.host.Resize(43, state.run ? 1 : 0);
    // Esc leaves every dialogue but the pause question (N) and the Quit prompt (N too), closes
    // a box and the menu, and is nothing after a run.
    Press(t.host,
          {{static_cast<uint8_t>(state.covers == 33 || state.covers == 17 ? 'N' : key::kEsc)}});
    if (!state.run && !state.menu) Press(t.host, {{key::kEsc}, {'N'}});
    t.Run();
    EXPECT_EQ(t.state().screenRows, 43) << state.name;
    EXPECT_TRUE(t.Row(43).starts_with(" L: ")) << state.name << ": " << t.Row(43);
    EXPECT_EQ(t.Row(1).substr(0, 4), "test") << state.name;
    EXPECT_FALSE(t.Row(42).starts_with(" L: ")) << state.name;
  }
}

TEST(ResizeTest, AFieldBeingEditedMovesWithTheBottomRow) {
  TestReader t(NumberedLines(496));
  std::vector<Shot> shots;
  t.host.OnKeyWait([&] { shots.push_back(TakeShot(t)); });
  Press(t.host, {{'F'}, {'a'}, {'b'}});
  t.host.Resize(30);
  // Enter ends the field with the text typed, and the search runs at the new height.
  Press(t.host, {{'c'}, {key::kLeft, true}, {'X'}, {key::kEnter}, {key::kEnter}});
  t.Run();
  // The waits for F, a, b, the resize, c, Left, X, Enter (the field), the scope, and the next.
  ASSERT_EQ(shots.size(), 10u);
  const Shot& edited = shots[7];
  EXPECT_EQ(edited.text[29].substr(0, 19), " Text to find: abXc");
  EXPECT_EQ(edited.cursorRow, 30);
  EXPECT_EQ(edited.cursorColumn, 19);
  EXPECT_TRUE(edited.text[24].starts_with("Line 24"));
  EXPECT_EQ(t.state().searchText, "abXc");
  EXPECT_TRUE(t.Row(30).starts_with(" L: "));
}

TEST(ResizeTest, PagingAfterwardsUsesTheNewHeight) {
  TestReader t(NumberedLines(496));
  t.host.Resize(40);
  t.host.Extended(key::kPgDn);
  t.Run();
  EXPECT_EQ(t.state().topLine, 38);  // a page of 37 lines
  EXPECT_TRUE(t.Row(39).starts_with("Line 75"));
  EXPECT_EQ(t.Text(4, 40, 10), "   75  15%");
}

TEST(ResizeTest, ABoxClosedAfterwardsGivesBackTheScreenAtTheNewHeight) {
  for (const uint8_t opener : {uint8_t{'I'}, uint8_t{'h'}}) {
    TestReader t(ResizeManuscript(), TestReader::Options().WithRows(25));
    t.reader().options.startLine = 45;
    std::vector<Shot> shots;
    t.host.OnKeyWait([&] { shots.push_back(TakeShot(t)); });
    t.host.Key(opener);
    t.host.Resize(35);
    t.host.Key('x');
    t.Run();
    // The reader at 35 rows with no trace of the box.
    TestReader fresh(ResizeManuscript(), TestReader::Options().WithRows(35));
    fresh.reader().options.startLine = 45;
    fresh.Run();
    for (int row = 1; row <= 35; ++row) EXPECT_EQ(t.Row(row), fresh.Row(row)) << row;
  }
}

}  // namespace
}  // namespace reader::test
