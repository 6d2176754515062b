/*
 * Drives the console of a HeadlessHost with scripted keys, mouse events and signals, then checks
 * the cells, attributes, cursor and key codes that result. In the fixture tests con and h share
 * one screen: text goes in through con and is read back through h. The end tests build a host of
 * their own, because Ctrl-C, a signal or Halt leaves by a ProgramEnd exception once the exit chain
 * has run. Coordinates start at 1, column first; GotoXY, WhereX and WhereY count from the window's
 * corner, while CharAt, AttrAt, cursorColumn and cursorRow count from the screen's.
 */
#include "host/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/program_end.h"

namespace reader {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  HeadlessHost h;
  // Refers into h, so h must stay declared before it: members are initialised in the order of
  // declaration.
  Console& con = h.console();

  std::string Text(int col, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(h.CharAt(col + i, row)));
    return s;
  }
};

TEST_F(ConsoleTest, WriteMovesCursorAndUsesConsoleAttr) {
  con.consoleAttr = 0x1F;
  con.GotoXY(5, 3);
  con.Write("abc");
  EXPECT_EQ(Text(5, 3, 3), "abc");
  EXPECT_EQ(h.AttrAt(6, 3), 0x1F);
  // "abc" takes columns 5 to 7, so column 8 is the first cell that keeps the attribute it had
  // before the write.
  EXPECT_EQ(h.AttrAt(8, 3), 0x07);
  EXPECT_EQ(con.WhereX(), 8);
  EXPECT_EQ(con.WhereY(), 3);
}

TEST_F(ConsoleTest, WindowWrapsAtRightEdgeAndScrollsAtBottom) {
  h.video().Put(VideoMemory::IndexOf(20, 5), 'Z', 0x07);  // outside the window, must stay
  con.SetWindow(10, 3, 14, 4);
  EXPECT_EQ(con.cursorColumn(), 10);
  EXPECT_EQ(con.cursorRow(), 3);
  con.Write("12345");  // fills row 3, the cursor wraps to row 4
  // The wrap comes with the fifth character, not with the next one, so the cursor is already at
  // window position (1, 2).
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 2);
  con.Write("67890A");  // row 4 full, wraps: scrolls, A on the new bottom row
  EXPECT_EQ(Text(10, 3, 5), "67890");
  EXPECT_EQ(Text(10, 4, 5), "A    ");
  EXPECT_EQ(h.CharAt(15, 3), ' ');
  EXPECT_EQ(h.CharAt(20, 5), 'Z');
  EXPECT_EQ(con.cursorColumn(), 11);
  EXPECT_EQ(con.cursorRow(), 4);
}

TEST_F(ConsoleTest, ControlCharacters) {
  con.GotoXY(1, 25);
  con.Write("top");
  con.GotoXY(1, 1);
  // "ab" leaves the cursor on column 3, BS moves it to 2 and X replaces the b; CR goes back to 1
  // and Y replaces the a. BEL adds to the bell count and takes no cell.
  con.Write("ab\bX\rY\a");
  EXPECT_EQ(Text(1, 1, 3), "YX ");
  EXPECT_EQ(h.bells(), 1);
  con.Write("\b\b\b");  // BS stops at the window's left edge
  EXPECT_EQ(con.WhereX(), 1);
  con.GotoXY(3, 25);
  con.Write("\n");  // LF on the last row scrolls, column kept
  EXPECT_EQ(Text(1, 24, 3), "top");
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 25);
}

TEST_F(ConsoleTest, GotoOutsideWindowIsIgnored) {
  // This window is 23 rows high, so row 24 lies outside it even though the screen has one. Each
  // pair below breaks a single bound: column too small, column too large, row too large, row too
  // small.
  con.SetWindow(1, 2, 80, 24);
  con.GotoXY(4, 5);
  for (auto [col, row] : std::vector<std::pair<int, int>>{{0, 1}, {81, 1}, {1, 24}, {1, 0}}) {
    con.GotoXY(col, row);
    EXPECT_EQ(con.WhereX(), 4);
    EXPECT_EQ(con.WhereY(), 5);
  }
  con.GotoXY(80, 23);
  EXPECT_EQ(con.cursorColumn(), 80);
  EXPECT_EQ(con.cursorRow(), 24);
}

TEST_F(ConsoleTest, InsertAndDeleteLinesStayInsideWindow) {
  for (int row = 1; row <= 6; ++row) {
    con.GotoXY(1, row);
    // Fills each row with its own digit, so a later check tells from one cell where a row has
    // moved.
    con.Write(std::string(80, static_cast<char>('0' + row)));
  }
  con.SetWindow(1, 2, 80, 5);
  con.consoleAttr = 0x30;
  con.GotoXY(7, 2);  // absolute row 3
  // Rows 3 and 4 move down to 4 and 5, and the new blank row takes the current consoleAttr over
  // its full width.
  con.InsLine();
  EXPECT_EQ(h.CharAt(1, 2), '2');
  EXPECT_EQ(h.CharAt(1, 3), ' ');
  EXPECT_EQ(h.AttrAt(80, 3), 0x30);
  EXPECT_EQ(h.CharAt(1, 4), '3');
  EXPECT_EQ(h.CharAt(1, 5), '4');
  EXPECT_EQ(h.CharAt(1, 6), '6');  // below the window: untouched, row 5 fell off
  EXPECT_EQ(con.WhereX(), 7);

  con.GotoXY(1, 1);  // absolute row 2
  // Rows 3 to 5 hold blank, '3' and '4' by now and move up to 2 to 4; the row opened at the
  // window's bottom is blank in consoleAttr.
  con.DelLine();
  EXPECT_EQ(h.CharAt(1, 1), '1');
  EXPECT_EQ(h.CharAt(1, 2), ' ');
  EXPECT_EQ(h.CharAt(1, 3), '3');
  EXPECT_EQ(h.CharAt(1, 4), '4');
  EXPECT_EQ(h.CharAt(1, 5), ' ');
  EXPECT_EQ(h.AttrAt(1, 5), 0x30);
  EXPECT_EQ(h.CharAt(1, 6), '6');
}

TEST_F(ConsoleTest, ClrScrAndClrEolCoverOnlyTheWindow) {
  con.GotoXY(1, 1);
  con.Write(std::string(80, 'x'));
  con.SetWindow(11, 1, 20, 2);
  con.consoleAttr = 0x4E;
  con.GotoXY(5, 1);
  con.ClrEol();
  // Window column 5 is screen column 15, so columns 15 to 20 are cleared. Columns 11 to 14 lie
  // before the cursor, 21 and 22 lie beyond the window, and both groups keep their x.
  EXPECT_EQ(Text(11, 1, 12), "xxxx      xx");
  EXPECT_EQ(h.AttrAt(20, 1), 0x4E);
  con.Write("q");
  con.ClrScr();
  EXPECT_EQ(Text(10, 1, 12), "x          x");
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
}

TEST_F(ConsoleTest, ExtendedKeyReadsAsZeroThenScanCode) {
  h.Extended(0x48);
  h.Key('H');
  // The test takes nothing away from the reader: the three reads that follow still give 0, 48h and
  // 'H' in order.
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_TRUE(con.KeyPressed());  // the scan code is still to come
  EXPECT_EQ(con.ReadKey(), 0x48);
  EXPECT_EQ(con.ReadKey(), 'H');
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_THROW(con.ReadKey(), ScriptExhausted);
}

TEST_F(ConsoleTest, MouseEventsReachOnlyAReaderOfTheMouse) {
  const MouseEvent wheel{MouseEvent::Action::kWheelDown, 7, 9};
  // The key test and the key read pass over mouse events.
  h.Mouse(wheel);
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_FALSE(con.KeyPressed());  // the event is gone, not held for the next test
  h.Mouse(wheel);
  h.Extended(0x48);
  h.Mouse(wheel);
  h.Key('a');
  // The test drops the wheel event ahead of the extended key. The one queued behind that key is
  // dropped by the read that returns 'a', so it never comes between 0 and the scan code.
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_EQ(con.ReadKey(), 0x48);
  EXPECT_EQ(con.ReadKey(), 'a');
  // A reader of the mouse gets them in line with the keys.
  h.Extended(0x50);
  h.Mouse(wheel);
  h.Key('b');
  uint8_t code = 1;
  // The result is empty for a key and holds the event for the mouse. A caller must look at it
  // before the code, since code 0 comes both with an event and as the first half of an extended
  // key.
  EXPECT_FALSE(con.ReadKeyOrMouse(code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(con.ReadKeyOrMouse(code));
  EXPECT_EQ(code, 0x50);
  EXPECT_EQ(con.ReadKeyOrMouse(code), wheel);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(con.ReadKeyOrMouse(code));
  EXPECT_EQ(code, 'b');
}

TEST_F(ConsoleTest, DelaySleepsOnVirtualClock) {
  con.Delay(250);
  con.Delay(0);
  EXPECT_EQ(h.elapsedMs(), 250u);
}

// One way to end the program. A signal of 0 selects the Ctrl-C key; otherwise the exit code is 128
// plus the signal, so SIGTERM (15) gives 143.
struct EndCase {
  const char* name;
  bool byKeyTest;  // Ctrl-C seen by KeyPressed rather than ReadKey
  int signal;
  int exitCode;
  bool ctrlBreak;
  bool askedFirst = false;  // EndRequested (a wait that cannot end the program) looked first
  friend std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }
};

class ConsoleEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConsoleEndTest, RunsExitChainNewestFirstThenEnds) {
  const EndCase& c = GetParam();
  HeadlessHost h;
  std::vector<int> ran;
  h.exitChain().PushHead([&] { ran.push_back(1); });
  h.exitChain().PushHead([&] { ran.push_back(2); });
  if (c.signal != 0) {
    // A key is queued along with the signal: input that is ready must not hold back the end.
    h.Key('a');
    h.RaiseSignal(c.signal);
  } else {
    h.Key(3);
  }
  if (c.askedFirst) {
    // Asking only reports the request. It has to stay pending, or the read or key test below would
    // not end the program.
    EXPECT_TRUE(h.console().EndRequested());
  }
  try {
    if (c.byKeyTest) {
      h.console().KeyPressed();
    } else {
      h.console().ReadKey();
    }
    FAIL() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_EQ(end.ctrlBreak, c.ctrlBreak);
    EXPECT_EQ(end.signal, c.signal);
  }
  // Handler 2 was pushed last and so runs first. The chain is empty afterwards, so no handler can
  // run a second time.
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  EXPECT_TRUE(h.exitChain().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ConsoleEndTest,
    ::testing::Values(EndCase{"CtrlCRead", false, 0, 255, true},
                      EndCase{"CtrlCWaiting", true, 0, 255, true},
                      EndCase{"SigtermOnRead", false, SIGTERM, 128 + SIGTERM, false},
                      EndCase{"SighupOnTest", true, SIGHUP, 128 + SIGHUP, false},
                      EndCase{"CtrlCAskedFirst", true, 0, 255, true, true},
                      EndCase{"SigtermAskedFirst", false, SIGTERM, 128 + SIGTERM, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ConsoleBreak, OtherKeysAreNoEndRequestAndStayForTheRead) {
  HeadlessHost h;
  EXPECT_FALSE(h.console().EndRequested());
  h.Key('a');
  h.Key(3);
  // Only the key at the head of the queue is looked at, and it is not taken: the read still gets
  // 'a', and then the Ctrl-C is next in line.
  EXPECT_FALSE(h.console().EndRequested()) << "Ctrl-C behind another key waits its turn";
  EXPECT_EQ(h.console().ReadKey(), 'a');
  EXPECT_TRUE(h.console().EndRequested());
}

TEST(ConsoleBreak, CtrlCIsAKeyWhileBreakCheckIsOff) {
  HeadlessHost h;
  h.console().checkBreak = false;
  h.Key(3);
  EXPECT_FALSE(h.console().EndRequested());
  EXPECT_TRUE(h.console().KeyPressed());
  EXPECT_EQ(h.console().ReadKey(), 3);
}

// The break check applies to plain key codes. Here the 3 is the second half of an extended key and
// must reach the reader as a scan code.
TEST(ConsoleBreak, ExtendedScanCodeThreeIsNotABreak) {
  HeadlessHost h;
  h.Extended(3);
  EXPECT_EQ(h.console().ReadKey(), 0);
  EXPECT_EQ(h.console().ReadKey(), 3);
}

TEST(ConsoleHalt, RunsExitChainAndCarriesCode) {
  HeadlessHost h;
  int runs = 0;
  h.exitChain().PushHead([&] { ++runs; });
  try {
    h.console().Halt(0);
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_FALSE(end.ctrlBreak);
    EXPECT_EQ(end.signal, 0);
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace reader
