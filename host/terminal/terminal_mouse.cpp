#include "host/terminal/terminal_mouse.h"

#include <curses.h>
#include <term.h>

#include <string>

#include "host/terminal/crash_guard.h"

namespace reader {

namespace {

constexpr mmask_t kWheelUp = BUTTON4_PRESSED;
constexpr mmask_t kWheelDown = BUTTON5_PRESSED;
constexpr mmask_t kEvents = BUTTON1_PRESSED | kWheelUp | kWheelDown;

// What switches the terminal's mouse reports off: the terminal's own XM string with 0 where its
// entry has one, else the common xterm modes ncurses would have used.
std::string TrackingOff() {
  char* xm = tigetstr(const_cast<char*>("XM"));
  if (xm != nullptr && xm != reinterpret_cast<char*>(-1)) {
    if (const char* off = tiparm(xm, 0)) return off;
  }
  return "\x1b[?1006l\x1b[?1000l";
}

}  // namespace

void TerminalMouse::Want(bool active) {
  wanted_ = true;
  if (active) Start();
}

void TerminalMouse::Start() {
  if (!wanted_ || started_) return;
  started_ = true;
  // Presses are reported as they come: no wait to make clicks out of press and release.
  mouseinterval(0);
  if (mousemask(kEvents, nullptr) == 0) return;  // a terminal without a mouse
  // A crash must not leave the terminal sending mouse reports to the shell.
  CrashGuard::AlsoReset(TrackingOff());
}

std::optional<MouseEvent> TerminalMouse::Take() {
  MEVENT event = {};
  if (getmouse(&event) != OK) return std::nullopt;
  MouseEvent mouse{.column = event.x + 1, .row = event.y + 1};
  if (event.bstate & kWheelUp) {
    mouse.action = MouseEvent::Action::kWheelUp;
  } else if (event.bstate & kWheelDown) {
    mouse.action = MouseEvent::Action::kWheelDown;
  } else if (event.bstate & BUTTON1_PRESSED) {
    mouse.action = MouseEvent::Action::kPress;
  } else {
    return std::nullopt;
  }
  return mouse;
}

}  // namespace reader
