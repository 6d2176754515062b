// Mouse events: the wheel and presses on the bars' command words in the key loop, the wheel and
// presses on entries in the contents menu, and nothing anywhere else.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"
#include "ui/mouse_keys.h"

namespace reader::test {
namespace {

using Action = MouseEvent::Action;

MouseEvent Press(int column, int row) {
  return {Action::kPress, column, row};
}
MouseEvent Wheel(Action action) {
  return {action, 40, 10};
}

std::string Sections(int count, int linesEach) {
  std::string text = "@title Mice\n@output both\n";
  for (int s = 1; s <= count; ++s) {
    text += "@section Chapter " + std::to_string(s) + "\n";
    text += NumberedLines(linesEach, "Chapter " + std::to_string(s) + " line ");
  }
  return text;
}

TestReader::Options WithMouse(int rows = 25) {
  TestReader::Options options;
  options.rows = rows;
  options.options.mouse = true;
  return options;
}

TEST(MouseTest, TrackedOnlyWhenAskedFor) {
  TestReader plain(NumberedLines(100));
  plain.Run();
  EXPECT_FALSE(plain.host.mouseTracked());
  TestReader mouse(NumberedLines(100), WithMouse());
  mouse.Run();
  EXPECT_TRUE(mouse.host.mouseTracked());
}

TEST(MouseTest, CommandWordsOfABar) {
  // The pieces of the bottom bar from column 20 on: <F>ind covers columns 36 to 41 and so on.
  const std::string bar =
      std::string(19, ' ') + "PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ";
  const struct {
    int column;
    int key;  // 0: none
  } cases[] = {
      {1, 0},    {35, 0},   {36, 'F'}, {41, 'F'}, {42, 0},   {44, 'R'}, {51, 'R'},
      {52, 0},   {54, 'P'}, {60, 'P'}, {61, 0},   {63, 'T'}, {71, 'T'}, {72, 0},
      {74, 'Q'}, {79, 'Q'}, {80, 0},   {81, 0},   {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandKeyAt(bar, c.column - 1).value_or(0), c.key) << c.column;
  }
  EXPECT_EQ(CommandKeyAt(" <I>nfo, <M>enu ", 9).value_or(0), 'M');
  EXPECT_EQ(CommandKeyAt(" <I>nfo, <M>enu ", 15).value_or(0), 0);
}

TEST(MouseTest, TheWheelScrollsThreeLinesAsUpAndDownWithTheBarsUpdated) {
  TestReader t(NumberedLines(100), WithMouse());
  t.host.Mouse(Wheel(Action::kWheelDown));
  t.host.Mouse(Wheel(Action::kWheelDown));
  t.host.Mouse(Wheel(Action::kWheelUp));
  t.Run();
  EXPECT_EQ(t.state().topLine, 4);
  EXPECT_EQ(t.Text(1, 2, 7), "Line 4 ");
  EXPECT_EQ(t.Text(4, 25, 10), "   26  26%");
  // At the ends the wheel stops as the keys do.
  TestReader top(NumberedLines(100), WithMouse());
  top.host.Mouse(Wheel(Action::kWheelUp));
  top.host.Extended(key::kEnd);
  for (int i = 0; i < 3; ++i) top.host.Mouse(Wheel(Action::kWheelDown));
  top.Run();
  EXPECT_EQ(top.state().topLine, 78);
}

TEST(MouseTest, APressOnACommandWordActsAsItsKey) {
  // <F>ind opens the find prompt.
  TestReader find(NumberedLines(100), WithMouse());
  find.host.Mouse(Press(40, 25));
  find.Run();
  EXPECT_TRUE(find.Row(25).starts_with(" Text to find: ")) << find.Row(25);
  // <T>o file asks the range.
  TestReader file(Sections(1, 100), WithMouse());
  file.host.Mouse(Press(66, 25));
  file.Run();
  EXPECT_TRUE(file.Row(25).starts_with(" <W>hole manuscript")) << file.Row(25);
  // <I>nfo opens the information box (its frame's corner at column 9 of row 6).
  TestReader info("@info About mice\n" + NumberedLines(100), WithMouse());
  info.host.Mouse(Press(76, 1));
  info.Run();
  EXPECT_EQ(info.Text(9, 6, 1), "\xda") << info.Row(6);
  // <M>enu opens the contents menu.
  TestReader menu(Sections(3, 30), WithMouse());
  menu.host.Key(key::kEnter);
  menu.host.Mouse(Press(77, 1));
  menu.Run();
  EXPECT_NE(menu.Row(24).find("Use arrow keys"), std::string::npos);
  // <Q>uit ends the program, on a 43-row screen too.
  TestReader quit(NumberedLines(100), WithMouse(43));
  quit.host.Mouse(Press(78, 43));
  const RunResult result = quit.Run();
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
}

TEST(MouseTest, PressesElsewhereAndMouseEventsInDialoguesDoNothing) {
  TestReader t(NumberedLines(100), WithMouse());
  for (const MouseEvent& e : {Press(20, 25), Press(30, 1), Press(40, 12), Press(81, 25)}) {
    t.host.Mouse(e);
  }
  // In the find prompt and the scope question a mouse event is no key: the text typed after it
  // still replaces the field's text, and the wheel does not move the window behind them.
  t.host.Type("F");
  t.host.Mouse(Wheel(Action::kWheelDown));
  t.host.Type("Line 50\r");
  t.host.Mouse(Wheel(Action::kWheelDown));
  t.host.Key('g');
  t.Run();
  EXPECT_EQ(t.state().searchText, "Line 50");
  EXPECT_EQ(t.state().topLine, 40);  // the hit on row 12
}

TEST(MouseTest, InTheMenuTheWheelMovesTheSelectionAndAPressOpensAnEntry) {
  TestReader t(Sections(3, 30), WithMouse());
  t.host.Mouse(Wheel(Action::kWheelDown));
  t.host.Mouse(Wheel(Action::kWheelDown));
  t.host.Mouse(Wheel(Action::kWheelUp));
  t.Run();
  EXPECT_EQ(t.state().menuSelection, 2);

  // Three entries "Chapter N" in one column at rows 12 to 14, columns 37 to 45: a press on an
  // entry opens it; a press beside one, one cell off any edge, does nothing. Each press is made
  // on a menu of its own, so that what one of them did cannot pass for another's.
  const struct {
    int column, row;
    int opens;  // the entry, or 0
  } cases[] = {
      {37, 14, 3}, {45, 14, 3}, {41, 12, 1}, {37, 13, 2}, {36, 14, 0},
      {46, 14, 0}, {46, 12, 0}, {39, 15, 0}, {39, 11, 0},
  };
  for (const auto& c : cases) {
    const std::string context = std::to_string(c.column) + "," + std::to_string(c.row);
    TestReader open(Sections(3, 30), WithMouse());
    open.host.Mouse(Press(c.column, c.row));
    const RunResult result = open.Run();
    EXPECT_TRUE(result.scriptExhausted) << context;
    if (c.opens != 0) {
      EXPECT_EQ(open.state().menuSelection, c.opens) << context;
      EXPECT_EQ(open.state().topLine, 1 + 30 * (c.opens - 1)) << context;
      EXPECT_EQ(open.Text(1, 2, 16), "Chapter " + std::to_string(c.opens) + " line 1") << context;
    } else {
      EXPECT_EQ(open.state().menuSelection, 1) << context;
      EXPECT_EQ(open.Text(37, 14, 9), "Chapter 3") << context;  // the menu is still up
      EXPECT_NE(open.Text(1, 2, 8), "Chapter ") << context;
    }
  }
}

}  // namespace
}  // namespace reader::test
