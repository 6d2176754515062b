#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/console_backend.h"
#include "host/terminal/terminal_description.h"

namespace reader {

// The mouse on a terminal whose entry names the start of its mouse reports (kmous): the
// sequences that switch the reports on and off (the entry's XM, else xterm's usual modes) and
// the reports themselves, xterm's SGR form ("ESC [ < b;x;yM", where kmous is its start or XM asks
// for mode 1006) or its X10 form (kmous, then three bytes, each 32 above its value). The program
// uses presses of the first button and turns of the wheel.
class TerminalMouse {
 public:
  // kmous, xm: the entry's strings; null where it has none (no kmous: no mouse).
  TerminalMouse(const char* kmous, const char* xm);
  // The mouse of a terminal with this description: an xterm whose entry names no mouse
  // reports sends them in the X10 form.
  static TerminalMouse For(const TerminalDescription& description);

  bool available() const { return !on_.empty(); }
  // The reports are xterm's SGR form: control sequences, whose body ends at a final byte.
  bool sgr() const { return sgr_; }
  // The bytes that begin a report in the form the terminal is asked for.
  const std::string& reportStart() const { return start_; }
  const std::string& trackingOn() const { return on_; }
  const std::string& trackingOff() const { return off_; }

  struct Report {
    bool complete = false;            // false: the bytes end inside the report
    bool tooLong = false;             // an SGR report longer than any the program reads
    size_t length = 0;                // the bytes the report takes
    std::optional<MouseEvent> event;  // none for a report the program does not use
  };
  // The report in `bytes`, which follow the kmous sequence. An SGR report is a control
  // sequence: its parameter and intermediate bytes up to a final byte are taken whatever they
  // are, and give an event only as "b;x;y" with M or m; a byte that cannot be part of it ends
  // it early (not taken). It is not complete while the bytes end inside it, and too long once
  // they go on past the longest report the program reads without a final byte.
  Report Parse(std::string_view bytes) const;

 private:
  bool sgr_ = false;
  std::string start_, on_, off_;
};

}  // namespace reader
