/*
 * Checks how the reader sets up the machine, asks before it quits and puts things back. Each test
 * queues keys, calls Run and then looks at the emulated PC: its screen, cursor, timer, port writes
 * and BIOS calls. A run whose script is used up stops with the program still waiting, so an open
 * prompt or the running state can be examined; a run that ended shows what is left behind. The
 * start-up tests look at the video mode and the first values of the state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

// Seventeen characters, written over columns 1 to 17 of the bottom bar. The default answer, the
// second Y, is at column 15, where the cursor is expected.
constexpr char kPrompt[] = "  Quit? (Y/N) Y  ";

// The writes to the interval timer's ports, in order.
std::vector<std::pair<uint16_t, uint8_t>> TimerWrites(TestReader& t) {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  for (const auto& w : t.host.pc().portWrites()) {
    // On a PC, port 0x43 takes the timer's control byte and port 0x40 the count of channel 0.
    // Other ports are dropped, so the comparison does not depend on other hardware traffic.
    if (w.port == 0x40 || w.port == 0x43) writes.emplace_back(w.port, w.value);
  }
  return writes;
}

TEST(QuitPromptTest, AsksOnTheBottomRowWithTheCursorOnTheDefault) {
  TestReader t(NumberedLines(60));
  t.host.Key(key::kEsc);
  const RunResult result = t.Run();
  // The prompt must still be waiting when the keys run out; otherwise the screen checks below
  // would look at something else.
  ASSERT_TRUE(result.scriptExhausted);
  EXPECT_EQ(t.Text(1, 25, 17), kPrompt);
  EXPECT_TRUE(t.AttrRun(1, 17, 25, 0x07));
  // The rest of the bottom bar stays.
  EXPECT_EQ(t.Text(18, 25, 36), ", PgUp/Dn,Hm,End, <F>ind, <R>epeat, ");
  EXPECT_EQ(t.Text(73, 25, 8), " <Q>uit ");
  EXPECT_TRUE(t.AttrRun(18, 80, 25, t.state().barAttr));
  EXPECT_EQ(t.host.cursorColumn(), 15);
  EXPECT_EQ(t.host.cursorRow(), 25);
  EXPECT_TRUE(t.host.cursorVisible());
}

TEST(QuitPromptTest, YesAndEnterEndTheProgram) {
  // Enter accepts the Y that is shown as the default.
  for (uint8_t answer : {uint8_t{'y'}, uint8_t{'Y'}, key::kEnter}) {
    TestReader t(NumberedLines(60));
    t.host.Key(key::kEsc);
    t.host.Key(answer);
    t.host.Key('q');  // never read
    const RunResult result = t.Run();
    EXPECT_TRUE(result.ended) << int{answer};
    EXPECT_EQ(result.exitCode, 0) << int{answer};
    EXPECT_EQ(t.host.pendingKeys(), 1u) << int{answer};
    // The console is restored before the end: a cleared screen in the start attribute.
    EXPECT_EQ(t.Row(1), std::string(80, ' ')) << int{answer};
    EXPECT_TRUE(t.host.cursorVisible()) << int{answer};
    EXPECT_EQ(t.host.pc().timerMode(), 3) << int{answer};
  }
}

TEST(QuitPromptTest, NoAndEscPutTheBarBackAndTheLoopGoesOn) {
  // Esc opens the prompt and, pressed again, answers it with no.
  for (uint8_t answer : {uint8_t{'n'}, uint8_t{'N'}, key::kEsc}) {
    TestReader t(NumberedLines(60));
    t.host.Key(key::kEsc);
    t.host.Key(answer);
    t.host.Extended(key::kDown);
    const RunResult result = t.Run();
    EXPECT_TRUE(result.scriptExhausted) << int{answer};
    // The Down key after the answer reaches the key loop again and moves the window by one line.
    // The bar then reads 2 + 22 = 24, and 24 of 60 lines are 40%.
    EXPECT_EQ(t.state().topLine, 2) << int{answer};
    EXPECT_EQ(t.Text(1, 25, 4), " L: ") << int{answer};
    EXPECT_EQ(t.Text(4, 25, 10), "   24  40%") << int{answer};
    EXPECT_TRUE(t.AttrRun(1, 80, 25, t.state().barAttr)) << int{answer};
    // The prompt shows the cursor, so leaving it has to hide the cursor again.
    EXPECT_FALSE(t.host.cursorVisible()) << int{answer};
    EXPECT_EQ(t.host.console().consoleAttr, 0x07) << int{answer};
  }
}

TEST(QuitPromptTest, OnlyPlainAnswersCount) {
  TestReader t(NumberedLines(60));
  t.host.Key(key::kEsc);
  // Extended codes with the values of Y, y, Esc and Enter come first, then plain letters that are
  // no answer. Each is read and dropped, and the prompt stays.
  t.host.Extended(key::kShiftF6);  // scan 0x59, "Y" as a code
  t.host.Extended(0x79);           // Alt-2, "y" as a code
  t.host.Extended(key::kEsc);      // an extended 27
  t.host.Extended(0x0D);
  t.host.Type("qQx ");
  t.host.Extended(key::kDown);
  const RunResult result = t.Run();
  EXPECT_TRUE(result.scriptExhausted);
  EXPECT_EQ(t.Text(1, 25, 17), kPrompt);
  EXPECT_EQ(t.state().topLine, 1);
  // The Down key was read by the prompt, so its code is stored as the last key, but the window did
  // not move.
  EXPECT_EQ(t.state().lastKey, 0x50);
}

TEST(ShutdownTest, QuitRestoresTheConsoleAndTheTimer) {
  TestReader t(NumberedLines(60), TestReader::Options{.adapter = Adapter::kVga});
  t.host.Extended(key::kPgDn);
  t.host.Key('q');
  const RunResult result = t.Run();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(t.Row(row), std::string(80, ' ')) << "row " << row;
    // The blank screen has to be in the attribute found at the start, not in the reader's own
    // colours.
    EXPECT_TRUE(t.AttrRun(1, 80, row, t.state().savedTextAttr)) << "row " << row;
  }
  EXPECT_EQ(t.host.cursorColumn(), 1);
  EXPECT_EQ(t.host.cursorRow(), 1);
  EXPECT_TRUE(t.host.cursorVisible());
  EXPECT_FALSE(t.host.pc().brightBackground());
  EXPECT_EQ(t.host.console().consoleAttr, t.state().savedTextAttr);

  // Both control bytes select channel 0 with the low byte of the count sent before the high byte;
  // only the mode differs. A count of 0 stands for 65536 in this timer, which is the value checked
  // below.
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {
      {0x43, 0x34}, {0x40, 0x00}, {0x40, 0x00},   // start: mode 2
      {0x43, 0x36}, {0x40, 0x00}, {0x40, 0x00}};  // end: mode 3
  EXPECT_EQ(TimerWrites(t), expected);
  EXPECT_EQ(t.host.pc().timerMode(), 3);
  EXPECT_EQ(t.host.pc().timerCount(), 65536u);
  EXPECT_TRUE(t.host.exitChain().empty());
}

TEST(ShutdownTest, WhileRunningTheTimerIsInModeTwoAndBrightBackgroundsAreOn) {
  TestReader t(NumberedLines(60));
  // No key is queued, so the program never gets to restore anything and the checks see the machine
  // as it is while reading.
  t.Run();
  EXPECT_EQ(t.host.pc().timerMode(), 2);
  EXPECT_EQ(t.host.pc().timerCount(), 65536u);
  EXPECT_TRUE(t.host.pc().brightBackground());
  EXPECT_FALSE(t.host.cursorVisible());
}

TEST(ShutdownTest, CtrlBreakRestoresTheTimerButLeavesTheScreen) {
  TestReader t("@title Broken\n" + NumberedLines(60));
  // Code 3 is what Ctrl-C sends. This way out gives exit code 255 and still resets the timer, but
  // the title bar stays on row 1.
  t.host.Key(3);
  const RunResult result = t.Run();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(t.host.pc().timerMode(), 3);
  EXPECT_EQ(t.Text(1, 1, 6), "Broken");
}

TEST(StartUpTest, GraphicsModeIsSwitchedToTextModeThree) {
  TestReader t(NumberedLines(60));
  BiosRegisters regs;
  regs.ax = 0x0013;  // a graphics mode before the reader starts
  t.host.pc().Int10(regs);
  if (t.host.pc().videoMode() <= 7) GTEST_SKIP() << "the emulated BIOS offers no graphics mode";
  // Drops the record of the mode set made by the test itself, so that only the reader's calls are
  // searched.
  t.host.pc().ClearRecords();
  t.Run();
  bool setMode3 = false;
  for (const auto& call : t.host.pc().biosCalls()) {
    // Function 0 of interrupt 0x10 sets the mode given in the low byte, so 0x0003 means text mode
    // 3.
    if (call.interrupt == 0x10 && call.in.ax == 0x0003) setMode3 = true;
  }
  EXPECT_TRUE(setMode3);
  EXPECT_EQ(t.host.pc().videoMode(), 3);
  EXPECT_EQ(t.Text(1, 2, 7), "Line 1 ");
}

TEST(StartUpTest, TextModeIsLeftAlone) {
  TestReader t(NumberedLines(60));
  t.Run();
  for (const auto& call : t.host.pc().biosCalls()) {
    // Any mode set would clear the screen, so function 0 must not be called at all, not even for
    // the mode already in use.
    EXPECT_FALSE(call.interrupt == 0x10 && call.in.ah() == 0x00) << "mode set " << call.in.ax;
  }
}

TEST(StartUpTest, LeftMarginAndInitialState) {
  TestReader t("@margin 5\n" + NumberedLines(60));
  t.Run();
  const ReaderState& s = t.state();
  EXPECT_EQ(s.marginPad, std::string(5, ' '));
  EXPECT_EQ(t.Text(1, 2, 11), "     Line 1");
  EXPECT_EQ(s.lineCount, 60);
  EXPECT_EQ(s.topLine, 1);
  EXPECT_EQ(s.topIndex, 0);
  EXPECT_EQ(s.columnOffset, 0);
  EXPECT_EQ(s.menuSelection, 1);
  EXPECT_TRUE(s.globalSearch);
  EXPECT_TRUE(s.searchText.empty());
  EXPECT_TRUE(s.outputFileName.empty());
  EXPECT_EQ(t.host.console().consoleAttr, s.textAttr);
}

}  // namespace
}  // namespace reader::test
