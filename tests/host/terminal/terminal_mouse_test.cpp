/*
 * Checks how a mouse object built from two terminal-entry strings, the report's start and the mode
 * switch, picks a report format and decodes the bytes that follow that start. Parse gets those
 * bytes with the start already removed, and its result tells apart a finished report, one still
 * cut short and one too long to be a report. A finished report may still carry no event, so the
 * tests look at completeness first and at the event's fields last.
 */
#include "host/terminal/terminal_mouse.h"

#include <gtest/gtest.h>

#include <string>

namespace reader {
namespace {

using Action = MouseEvent::Action;

struct ReportCase {
  const char* name;
  std::string bytes;  // what follows the start of the report
  bool complete;
  // Bytes the report takes up, counted after its start: 6 for "0;1;1Mq", so the q stays in the
  // input as a key of its own.
  size_t length;
  bool event;
  Action action;
  int column, row;
};

TEST(TerminalMouseTest, SgrReports) {
  // The mode string is a terminfo parameter expression: parameter 1 selects the final h that turns
  // tracking on, any other value the l that turns it off.
  const TerminalMouse mouse("\x1b[<", "\x1b[?1006;1000%?%p1%{1}%=%th%el%;");
  EXPECT_TRUE(mouse.available());
  EXPECT_EQ(mouse.trackingOn(), "\x1b[?1006;1000h");
  EXPECT_EQ(mouse.trackingOff(), "\x1b[?1006;1000l");
  const ReportCase cases[] = {
      {"press", "0;12;5M", true, 7, true, Action::kPress, 12, 5},
      {"press and a key", "0;1;1Mq", true, 6, true, Action::kPress, 1, 1},
      {"press with Ctrl", "16;3;4M", true, 7, true, Action::kPress, 3, 4},
      {"release", "0;12;5m", true, 7, false, Action::kPress, 0, 0},
      {"wheel up", "64;80;25M", true, 9, true, Action::kWheelUp, 80, 25},
      {"wheel down", "65;2;3M", true, 7, true, Action::kWheelDown, 2, 3},
      {"second button", "1;2;3M", true, 6, false, Action::kPress, 0, 0},
      {"motion", "32;2;3M", true, 7, false, Action::kPress, 0, 0},
      {"cut short", "0;12", false, 0, false, Action::kPress, 0, 0},
      {"longest", "65;99999;99999M", true, 15, true, Action::kWheelDown, 99999, 99999},
      // Malformed: taken up to the final byte, no event; a byte that is no part of a control
      // sequence ends it before itself.
      {"final byte early", "0;x;3M", true, 3, false, Action::kPress, 0, 0},
      {"no numbers", "M", true, 1, false, Action::kPress, 0, 0},
      {"two numbers", "0;1M", true, 4, false, Action::kPress, 0, 0},
      {"four numbers", "0;1;1;1M", true, 8, false, Action::kPress, 0, 0},
      {"six digits", "0;123456;5M", true, 11, false, Action::kPress, 0, 0},
      {"sub-parameter", "0:1;2;3M", true, 8, false, Action::kPress, 0, 0},
      {"other final byte", "0;2;3~", true, 6, false, Action::kPress, 0, 0},
      {"control byte", "0;2\x03", true, 3, false, Action::kPress, 0, 0},
  };
  for (const ReportCase& c : cases) {
    const TerminalMouse::Report report = mouse.Parse(c.bytes);
    EXPECT_EQ(report.complete, c.complete) << c.name;
    EXPECT_FALSE(report.tooLong) << c.name;
    if (!c.complete) continue;
    EXPECT_EQ(report.length, c.length) << c.name;
    // An assertion, not an expectation: the lines below dereference the event, which must not
    // happen when it is absent.
    ASSERT_EQ(report.event.has_value(), c.event) << c.name;
    if (!c.event) continue;
    EXPECT_EQ(report.event->action, c.action) << c.name;
    EXPECT_EQ(report.event->column, c.column) << c.name;
    EXPECT_EQ(report.event->row, c.row) << c.name;
  }
}

// Parameter bytes past the longest report the program reads, without a final byte: too long
// to be one, whatever follows (the caller drops them up to the final byte).
TEST(TerminalMouseTest, SgrReportsPastTheLongestAreTooLong) {
  const TerminalMouse mouse("\x1b[<", nullptr);
  // Two of these do end in M, but only beyond the 15 bytes of the longest valid report, so the
  // final byte does not rescue them.
  for (const std::string& bytes : {std::string(19, '1'), std::string("99999999999999999999;1;1M"),
                                   std::string("0;1;1;1;1;1;1;1;1;1;1M"), std::string(4000, ';')}) {
    const TerminalMouse::Report report = mouse.Parse(bytes);
    EXPECT_TRUE(report.tooLong) << bytes;
    EXPECT_FALSE(report.complete) << bytes;
  }
}

TEST(TerminalMouseTest, X10Reports) {
  const TerminalMouse mouse("\x1b[M", nullptr);
  EXPECT_EQ(mouse.trackingOn(), "\x1b[?1000h");
  EXPECT_EQ(mouse.trackingOff(), "\x1b[?1000l");
  // Each byte is its value plus 32: blank is button 0, '+' (43) column 11, '%' (37) row 5. The
  // report is always three bytes, so the x is left over.
  const auto press = mouse.Parse(" +%x");
  ASSERT_TRUE(press.complete);
  EXPECT_EQ(press.length, 3u);
  ASSERT_TRUE(press.event.has_value());
  EXPECT_EQ(press.event->action, Action::kPress);
  EXPECT_EQ(press.event->column, 11);
  EXPECT_EQ(press.event->row, 5);
  // 'a' is 97, less 32 gives 65, the same wheel-down code as in the SGR form.
  const auto wheel = mouse.Parse("a!!");
  ASSERT_TRUE(wheel.event.has_value());
  EXPECT_EQ(wheel.event->action, Action::kWheelDown);
  // '#' is 35, so button code 3, which names no button and gives no event.
  EXPECT_FALSE(mouse.Parse("#+%").event.has_value());  // a release
  EXPECT_FALSE(mouse.Parse(" +").complete);
}

// An entry whose modes ask for SGR reports gets them, whatever its kmous says.
TEST(TerminalMouseTest, ModesThatAskForSgrReports) {
  const TerminalMouse mouse("\x1b[M", "\x1b[?1006;1000%?%p1%{1}%=%th%el%;");
  EXPECT_EQ(mouse.reportStart(), "\x1b[<");
  const auto press = mouse.Parse("0;7;8M");
  ASSERT_TRUE(press.event.has_value());
  EXPECT_EQ(press.event->column, 7);
  EXPECT_EQ(TerminalMouse("\x1b[M", nullptr).reportStart(), "\x1b[M");
}

TEST(TerminalMouseTest, NoMouseWithoutItsStart) {
  EXPECT_FALSE(TerminalMouse(nullptr, nullptr).available());
}

}  // namespace
}  // namespace reader
