#pragma once

#include <cstdint>
#include <optional>

#include "host/console_backend.h"

namespace reader {

// Mouse events on the terminal through ncurses' mouse support: presses of the first button and
// turns of the wheel, once the program asks for them. Tracking is switched on when the terminal
// has been taken over; ncurses switches it off while the terminal is given back (an end, a
// suspend) and on again when it takes the terminal back.
class TerminalMouse {
 public:
  // From now on mouse events are wanted; active: the terminal is held already.
  void Want(bool active);
  // The terminal has just been taken over: tracking on, if it is wanted.
  void Start();
  // The event behind ncurses' mouse key code (KEY_MOUSE), when it is one the program uses.
  std::optional<MouseEvent> Take();

 private:
  bool wanted_ = false;
  bool started_ = false;
};

}  // namespace reader
