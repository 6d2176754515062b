/*
 * Answers the BIOS calls and port accesses of an emulated PC as one chosen adapter would. Cursor
 * and mode calls act on the console, which counts rows and columns from 1 where the BIOS counts
 * from 0, while cursor shape, video mode and blink state stay in fields that the hosts read. Timer
 * writes work as a small state machine: a control byte sets how many count bytes must follow, and
 * those build the count. Calls and port writes are recorded before they take effect.
 */
#include "host/pc_hardware.h"

#include "host/console.h"

namespace reader {

namespace {

constexpr uint16_t kCgaModePort = 0x3D8;
constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel0Port = 0x40;
constexpr uint8_t kBlinkBit = 0x20;  // CGA mode register: bit 7 of an attribute blinks

uint8_t Low(uint16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
uint8_t High(uint16_t v) {
  return static_cast<uint8_t>(v >> 8);
}
uint16_t Word(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}

}  // namespace

PcHardware::PcHardware(Adapter adapter, Console& console)
    : adapter_(adapter), console_(console), videoMode_(adapter == Adapter::kMonochrome ? 7 : 3) {
  if (adapter_ == Adapter::kMonochrome) {
    cursorStart_ = 12;
    cursorEnd_ = 13;
  }
}

void PcHardware::Int10(BiosRegisters& regs) {
  biosCalls_.push_back({0x10, regs});
  const bool egaOrVga = adapter_ == Adapter::kEga || adapter_ == Adapter::kVga;
  switch (regs.ah()) {
    case 0x00: {  // set video mode: clears the screen, the console starts afresh
      videoMode_ = static_cast<uint8_t>(regs.al() & 0x7F);
      console_.ResetWindow();
      console_.consoleAttr = 0x07;
      // Bit 7 of AL keeps the screen: AL 83h sets mode 3 without clearing it.
      if ((regs.al() & 0x80) == 0) console_.ClrScr();
      console_.SetAbsoluteCursor(1, 1);
      break;
    }
    case 0x01:
      cursorStart_ = High(regs.cx);
      cursorEnd_ = Low(regs.cx);
      break;
    case 0x02:
      console_.SetAbsoluteCursor(Low(regs.dx) + 1, High(regs.dx) + 1);
      break;
    case 0x03:
      regs.dx = Word(static_cast<uint8_t>(console_.cursorRow() - 1),
                     static_cast<uint8_t>(console_.cursorColumn() - 1));
      regs.cx = Word(cursorStart_, cursorEnd_);
      break;
    case 0x0F:
      // Mode 7 gives AX 5007h: 80 columns in AH, the mode in AL.
      regs.ax = Word(80, videoMode_);
      regs.bx = static_cast<uint16_t>(regs.bx & 0x00FF);  // page 0
      break;
    case 0x10:
      if (regs.al() == 0x03 && egaOrVga) brightBackground_ = regs.bl() == 0;
      break;
    case 0x12:
      if (regs.bl() == 0x32) {
        // On other adapters AL keeps the caller's value, which is how a probe tells them from a
        // VGA.
        if (adapter_ == Adapter::kVga) regs.setAl(0x12);
      } else if (regs.bl() == 0x10 && egaOrVga) {
        // EGA information: colour mode, 256K, no feature bits, switch setting 9.
        regs.bx = Word(0x00, 0x03);
        regs.cx = Word(0x00, 0x09);
      }
      break;
    case 0x1C:
      if (regs.al() == 0x00 && adapter_ == Adapter::kVga) {
        regs.setAl(0x1C);
        regs.bx = 0x000D;  // state buffer size in 64-byte blocks
      }
      break;
    default:
      break;
  }
}

uint8_t PcHardware::Int17(BiosRegisters& regs) {
  biosCalls_.push_back({0x17, regs});
  // Ready: not busy and selected. Not ready: busy, out of paper and an I/O error.
  const uint8_t status = printerReady() ? 0x90 : 0x28;
  regs.setAh(status);
  return status;
}

void PcHardware::OutPort(uint16_t port, uint8_t value) {
  portWrites_.push_back({port, value});
  switch (port) {
    case kCgaModePort:
      cgaModeRegister_ = value;
      // Value 29h has the bit set and blinks; 09h gives bright backgrounds.
      if (adapter_ == Adapter::kCga) brightBackground_ = (value & kBlinkBit) == 0;
      break;
    case kTimerControlPort: {
      if ((value >> 6) != 0) break;  // only channel 0 is modelled
      // Access 1 is the low byte only, 2 the high byte only, 3 low then high. Control 36h means
      // channel 0, access 3, mode 3.
      const int access = (value >> 4) & 0x03;
      if (access == 0) break;  // counter latch command
      timerControl_ = value;
      uint8_t mode = static_cast<uint8_t>((value >> 1) & 0x07);
      if (mode > 5) mode = static_cast<uint8_t>(mode - 4);  // 6 and 7 are 2 and 3
      timerMode_ = mode;
      timerBytesPending_ = access == 3 ? 2 : 1;
      // With one-byte access the half that is not sent counts as 0.
      timerLatch_ = 0;
      break;
    }
    case kTimerChannel0Port: {
      if (timerBytesPending_ == 0) break;
      const int access = (timerControl_ >> 4) & 0x03;
      // Under access 3 the first byte is the low one: A9h, then 04h, gives 04A9h, or 1193.
      if (access == 1 || (access == 3 && timerBytesPending_ == 2)) {
        timerLatch_ = Word(High(timerLatch_), value);
      } else {
        timerLatch_ = Word(value, Low(timerLatch_));
      }
      // The old count stays in force until the last byte is in.
      if (--timerBytesPending_ == 0) timerCount_ = timerLatch_ == 0 ? 65536u : timerLatch_;
      break;
    }
    default:
      break;
  }
}

uint8_t PcHardware::InPort(uint16_t port) {
  if (port == kCgaStatusPort) {
    // Display enabled and in horizontal retrace on every other read, so retrace waits end.
    ++statusReads_;
    statusPhase_ ^= 1;
    return statusPhase_ ? 0x01 : 0x00;
  }
  // The count does not run down here, and 65536 reads as 0.
  if (port == kTimerChannel0Port) return Low(static_cast<uint16_t>(timerCount_ & 0xFFFF));
  return 0xFF;
}

}  // namespace reader
