#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace reader {

class Console;

// Registers of a BIOS call, as the program sets them before and reads them after the call.
struct BiosRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
  void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

enum class Adapter { kMonochrome, kCga, kEga, kVga };

// The emulated PC hardware: the video BIOS (interrupt 10h), the printer BIOS (interrupt 17h),
// the I/O ports (CGA status and mode registers, the interval timer). It answers as the chosen
// adapter would and records every call and port write so tests can check them.
class PcHardware {
 public:
  PcHardware(Adapter adapter, Console& console);

  Adapter adapter() const { return adapter_; }

  // Video BIOS. Functions: 00h set mode (3 or 7; resets the console window and attribute),
  // 01h cursor shape (CH start, CL end), 02h cursor position (DH row-1, DL col-1; the console
  // cursor), 03h read cursor, 0Fh video mode (AL mode, AH 80 columns, BH page 0), 1003h
  // blink/intensity (BL 0 intensity, 1 blink; EGA and VGA only), and the EGA/VGA probes 1C00h,
  // 1200h with BL 32h and 12h with BL 10h, answered as the adapter would.
  void Int10(BiosRegisters& regs);
  // Printer BIOS, function 02h: the status byte of the printer DX (90h when ready).
  uint8_t Int17(BiosRegisters& regs);

  void OutPort(uint16_t port, uint8_t value);
  uint8_t InPort(uint16_t port);

  // State the hosts present.
  uint8_t videoMode() const { return videoMode_; }
  uint8_t cursorStart() const { return cursorStart_; }
  uint8_t cursorEnd() const { return cursorEnd_; }
  bool cursorVisible() const { return cursorStart_ <= cursorEnd_; }
  bool brightBackground() const { return brightBackground_; }  // bit 7: bright, else blink
  uint8_t timerMode() const { return timerMode_; }             // channel 0 mode, 0..5
  uint32_t timerCount() const { return timerCount_; }          // 1..65536
  int statusReads() const { return statusReads_; }             // reads of port 3DAh

  // The ready test behind interrupt 17h.
  std::function<bool()> printerReady = [] { return false; };

  struct PortWrite {
    uint16_t port;
    uint8_t value;
  };
  struct BiosCall {
    uint8_t interrupt;
    BiosRegisters in;
  };
  const std::vector<PortWrite>& portWrites() const { return portWrites_; }
  const std::vector<BiosCall>& biosCalls() const { return biosCalls_; }
  void ClearRecords() {
    portWrites_.clear();
    biosCalls_.clear();
  }

 private:
  Adapter adapter_;
  Console& console_;
  uint8_t videoMode_;
  uint8_t cursorStart_ = 6, cursorEnd_ = 7;
  bool brightBackground_ = false;
  uint8_t cgaModeRegister_ = 0x29;
  uint8_t timerMode_ = 3;
  uint32_t timerCount_ = 65536;
  uint8_t timerControl_ = 0;
  int timerBytesPending_ = 0;
  uint16_t timerLatch_ = 0;
  uint8_t statusPhase_ = 0;
  int statusReads_ = 0;
  std::vector<PortWrite> portWrites_;
  std::vector<BiosCall> biosCalls_;
};

}  // namespace reader
