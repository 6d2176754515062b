#include "host/terminal/terminal_mouse.h"

#include <cstring>

// term.h defines capability names as macros; it comes last.
#include <term.h>

namespace reader {

namespace {

// The longest SGR report the program reads: three numbers of up to five digits, two
// semicolons and the final byte.
constexpr size_t kLongestSgrReport = 3 * 6;

// The event for xterm's button code b at a cell (1-based); released: the button went up (an
// X10 report tells a release by its button code alone).
std::optional<MouseEvent> EventOf(int b, int column, int row, bool released) {
  constexpr int kModifiers = 4 | 8 | 16;  // Shift, Meta, Ctrl
  MouseEvent event{.column = column, .row = row};
  switch (b & ~kModifiers) {
    case 0:
      if (released) return std::nullopt;
      event.action = MouseEvent::Action::kPress;
      return event;
    case 64:
      event.action = MouseEvent::Action::kWheelUp;
      return event;
    case 65:
      event.action = MouseEvent::Action::kWheelDown;
      return event;
    default:
      return std::nullopt;  // other buttons, releases, motion
  }
}

}  // namespace

TerminalMouse TerminalMouse::For(const TerminalDescription& description) {
  const char* kmous = description.String("kmous");
  if (kmous == nullptr && std::strstr(description.Names(), "xterm") != nullptr) kmous = "\033[M";
  return TerminalMouse(kmous, description.String("XM"));
}

TerminalMouse::TerminalMouse(const char* kmous, const char* xm) {
  if (kmous == nullptr) return;
  // SGR reports where they start so, or where the entry's modes ask for them (1006).
  sgr_ = std::strcmp(kmous, "\033[<") == 0 || (xm != nullptr && std::strstr(xm, "1006") != nullptr);
  start_ = sgr_ ? "\033[<" : kmous;
  const char* modes = xm != nullptr ? xm
                      : sgr_        ? "\033[?1006;1000%?%p1%{1}%=%th%el%;"
                                    : "\033[?1000%?%p1%{1}%=%th%el%;";
  if (const char* on = tiparm(modes, 1)) on_ = on;
  if (const char* off = tiparm(modes, 0)) off_ = off;
}

TerminalMouse::Report TerminalMouse::Parse(std::string_view bytes) const {
  Report report;
  if (!sgr_) {
    if (bytes.size() < 3) return report;
    report.complete = true;
    report.length = 3;
    const int b = static_cast<unsigned char>(bytes[0]) - 32;
    report.event = EventOf(b, static_cast<unsigned char>(bytes[1]) - 32,
                           static_cast<unsigned char>(bytes[2]) - 32, false);
    return report;
  }
  int numbers[3] = {};
  int at = 0;
  int digits = 0;     // of the number being read
  bool valid = true;  // three numbers so far, none longer than five digits
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= kLongestSgrReport) {
      report.tooLong = true;
      return report;
    }
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (++digits <= 5) {
        numbers[at] = numbers[at] * 10 + (c - '0');
      } else {
        valid = false;
      }
    } else if (c == ';' && at < 2) {
      ++at;
      digits = 0;
    } else if (c >= 0x20 && c <= 0x3F) {
      valid = false;  // a fourth number, or bytes no report has
    } else if (c >= 0x40 && c <= 0x7E) {
      report.complete = true;
      report.length = i + 1;
      if (valid && at == 2 && (c == 'M' || c == 'm')) {
        report.event = EventOf(numbers[0], numbers[1], numbers[2], c == 'm');
      }
      return report;
    } else {
      report.complete = true;  // not part of a control sequence: the report ends before it
      report.length = i;
      return report;
    }
  }
  return report;
}

}  // namespace reader
