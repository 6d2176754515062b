/*
 * Checks the emulated BIOS calls and I/O ports against what each display adapter would answer. A
 * call takes a register set and leaves its answer in the same registers, which the tests then
 * inspect. The hardware and the console share the cursor and the screen: a cursor call moves the
 * console's cursor, and a mode set resets its window, attribute and cells. BIOS calls and port
 * writes are logged in order, so an expected count covers all earlier ones in the same test.
 */
#include "host/pc_hardware.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/headless/headless_host.h"

namespace reader {
namespace {

// The host is constructed directly in the caller's variable, so it is neither copied nor moved.
HeadlessHost MakeHost(Adapter adapter) {
  HeadlessHost::Options options;
  options.adapter = adapter;
  return HeadlessHost(options);
}

// Makes one video call on a fresh register set, with unnamed registers at 0, and returns the set
// as the call left it.
BiosRegisters Call(PcHardware& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  BiosRegisters regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  pc.Int10(regs);
  return regs;
}

struct ProbeCase {
  Adapter adapter;
  const char* name;
  uint8_t mode;
  bool saveRestore;  // 1C00h answers AL = 1Ch
  bool videoAccess;  // 1200h, BL 32h answers AL = 12h
  bool egaInfo;      // 12h, BL 10h changes CX
  bool intensity;  // 1003h switches bit 7  friend std::ostream& operator<<(std::ostream& os, const
                   // ProbeCase& c) { return os << c.name; }
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, AnswersAsTheAdapterWould) {
  const ProbeCase& c = GetParam();
  HeadlessHost h = MakeHost(c.adapter);
  PcHardware& pc = h.pc();
  EXPECT_EQ(Call(pc, 0x0F00).al(), c.mode);
  EXPECT_EQ(Call(pc, 0x0F00).ah(), 80);
  // AL goes in as 0, so 1Ch can only come from an adapter that knows the call.
  EXPECT_EQ(Call(pc, 0x1C00, 0, 7).al() == 0x1C, c.saveRestore);
  EXPECT_EQ(Call(pc, 0x1200, 0x32).al() == 0x12, c.videoAccess);
  // FFFFh in CX is a marker: an adapter without this call leaves it as it was.
  EXPECT_EQ(Call(pc, 0x1200, 0x10, 0xFFFF).cx != 0xFFFF, c.egaInfo);
  Call(pc, 0x1003, 0x00);
  // BL 0 asks for bright backgrounds and BL 1 for blinking. Adapters without the call stay at
  // blinking both times.
  EXPECT_EQ(pc.brightBackground(), c.intensity);
  Call(pc, 0x1003, 0x01);
  EXPECT_FALSE(pc.brightBackground());
  // Two calls of 0Fh, one of 1Ch, two of 12h and two of 10h make seven; those the adapter does not
  // know are logged as well.
  EXPECT_EQ(pc.biosCalls().size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, ProbeTest,
    ::testing::Values(ProbeCase{Adapter::kMonochrome, "Mono", 7, false, false, false, false},
                      ProbeCase{Adapter::kCga, "Cga", 3, false, false, false, false},
                      ProbeCase{Adapter::kEga, "Ega", 3, false, false, true, true},
                      ProbeCase{Adapter::kVga, "Vga", 3, true, true, true, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PcHardware, CgaModeRegisterBlinkBit) {
  for (Adapter adapter : {Adapter::kCga, Adapter::kVga}) {
    HeadlessHost h = MakeHost(adapter);
    // Bit 5 of this register enables blinking: 09h has it clear and 29h has it set. Only the CGA
    // obeys, but the writes are logged for both adapters.
    h.pc().OutPort(0x3D8, 0x09);
    EXPECT_EQ(h.pc().brightBackground(), adapter == Adapter::kCga);
    h.pc().OutPort(0x3D8, 0x29);
    EXPECT_FALSE(h.pc().brightBackground());
    ASSERT_EQ(h.pc().portWrites().size(), 2u);
    EXPECT_EQ(h.pc().portWrites()[0].port, 0x3D8);
    EXPECT_EQ(h.pc().portWrites()[0].value, 0x09);
  }
}

TEST(PcHardware, CursorPositionIsTheConsoleCursor) {
  HeadlessHost h;
  // DH holds the row and DL the column, both counted from 0, while the console counts from 1: 10h
  // is 16 and so row 17, 04h is column 5.
  Call(h.pc(), 0x0200, 0, 0, 0x1004);  // row 17, column 5
  EXPECT_EQ(h.console().cursorColumn(), 5);
  EXPECT_EQ(h.console().cursorRow(), 17);
  h.console().GotoXY(30, 2);
  const BiosRegisters r = Call(h.pc(), 0x0300);
  // The reverse way: row 2 becomes 01h and column 30 becomes 29, which is 1Dh.
  EXPECT_EQ(r.dx, 0x011D);
  // CH is the cursor's first scan line and CL its last. 0E00h, from 14 to 0, hides the cursor;
  // 0607h, from 6 to 7, shows it. Function 03h must report the hidden shape unchanged.
  Call(h.pc(), 0x0100, 0, 0x0E00);
  EXPECT_FALSE(h.pc().cursorVisible());
  EXPECT_EQ(Call(h.pc(), 0x0300).cx, 0x0E00);
  Call(h.pc(), 0x0100, 0, 0x0607);
  EXPECT_TRUE(h.cursorVisible());
}

TEST(PcHardware, SetModeResetsConsole) {
  HeadlessHost h;
  h.console().SetWindow(5, 5, 10, 10);
  h.console().consoleAttr = 0x1E;
  h.console().Write("x");
  Call(h.pc(), 0x0003);
  EXPECT_EQ(h.pc().videoMode(), 3);
  EXPECT_EQ(h.console().windowRight(), 80);
  EXPECT_EQ(h.console().windowBottom(), 25);
  EXPECT_EQ(h.console().consoleAttr, 0x07);
  EXPECT_EQ(h.CharAt(5, 5), ' ');
}

TEST(PcHardware, StatusPortEndsRetraceWaits) {
  HeadlessHost h = MakeHost(Adapter::kCga);
  bool sawRetrace = false, sawNone = false;
  // Programs loop on this port until bit 0 changes, so both values must turn up within a few reads
  // or such a loop would never end.
  for (int i = 0; i < 4; ++i) {
    const uint8_t s = h.pc().InPort(0x3DA);
    (s & 0x01 ? sawRetrace : sawNone) = true;
  }
  EXPECT_TRUE(sawRetrace);
  EXPECT_TRUE(sawNone);
  EXPECT_TRUE(h.pc().portWrites().empty());  // reads are not recorded
}

// A count of 0 stands for 65536, which is why count is wider than the two bytes written.
struct TimerCase {
  const char* name;
  uint8_t control;
  uint8_t low, high;
  uint8_t mode;
  uint32_t count;
  friend std::ostream& operator<<(std::ostream& os, const TimerCase& c) { return os << c.name; }
};

class TimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTest, ControlByteThenCount) {
  const TimerCase& c = GetParam();
  HeadlessHost h;
  // The control byte must come first, then the count's low byte and its high byte. Bits 1 to 3
  // hold the mode: 34h gives 2 and 36h gives 3, while 3Ch gives 6, which the timer treats as 2.
  h.pc().OutPort(0x43, c.control);
  h.pc().OutPort(0x40, c.low);
  h.pc().OutPort(0x40, c.high);
  EXPECT_EQ(h.pc().timerMode(), c.mode);
  EXPECT_EQ(h.pc().timerCount(), c.count);
  EXPECT_EQ(h.pc().portWrites().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Channel0, TimerTest,
                         ::testing::Values(TimerCase{"RateGenerator", 0x34, 0, 0, 2, 65536},
                                           TimerCase{"SquareWave", 0x36, 0, 0, 3, 65536},
                                           TimerCase{"Count1234h", 0x34, 0x34, 0x12, 2, 0x1234},
                                           TimerCase{"Mode6IsMode2", 0x3C, 1, 0, 2, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PcHardware, PrinterStatusFollowsReadyTest) {
  HeadlessHost h;
  BiosRegisters regs;
  regs.ax = 0x0200;
  h.setPrinterReady(true);
  EXPECT_EQ(h.pc().Int17(regs), 0x90);
  h.setPrinterReady(false);
  const uint8_t status = h.pc().Int17(regs);
  // The mask B8h keeps bits 7, 5, 4 and 3. Other bits may differ freely, but these four must not
  // read as they do for a ready printer.
  EXPECT_NE(status & 0xB8, 0x90);
  EXPECT_EQ(regs.ah(), status);
  ASSERT_EQ(h.pc().biosCalls().size(), 2u);
  EXPECT_EQ(h.pc().biosCalls()[0].interrupt, 0x17);
}

}  // namespace
}  // namespace reader
