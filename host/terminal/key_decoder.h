#pragma once

#include <cstdint>
#include <optional>

#include "host/console_backend.h"

namespace reader {

// Turns what ncurses delivers (a function key code or a character) into the program's keys: a
// character code, or a PC scan code for a key without one.
class KeyDecoder {
 public:
  // ncurses' codes for the modified keys that terminfo names with extended names (kPRV5, kNXT5,
  // kHOM5, kEND5, kLFT5, kRIT5) on the terminal in use; 0 where the terminal has none.
  struct ModifiedKeys {
    int ctrlPageUp = 0;
    int ctrlPageDown = 0;
    int ctrlHome = 0;
    int ctrlEnd = 0;
    int ctrlLeft = 0;
    int ctrlRight = 0;
    // The keypad's + - * / . and 0 in application mode, where the entry names them (kpADD,
    // kpSUB, kpMUL, kpDIV, kpDOT, kpZRO): their characters.
    int keypadPlus = 0;
    int keypadMinus = 0;
    int keypadTimes = 0;
    int keypadDivide = 0;
    int keypadDot = 0;
    int keypadZero = 0;
  };

  enum class Action {
    kKey,      // key holds the key
    kNothing,  // nothing the program sees
    kEscape,   // Esc: an Alt-key when a character follows at once, else the Esc key
    kSuspend,  // Ctrl-Z: stop the program the way terminal programs do
    kResize,   // the terminal changed its size
    kMouse,    // a mouse report waits for the host to take it
  };
  struct Result {
    Action action = Action::kNothing;
    KeyEvent key;
  };

  KeyDecoder() = default;
  explicit KeyDecoder(ModifiedKeys modified) : modified_(modified) {}

  // A function key code of ncurses (KEY_UP, KEY_F(13), an extended key's code, ...).
  Result FromFunctionKey(int keyCode) const;
  // A character (a Unicode code point in a UTF-8 locale).
  Result FromCharacter(uint32_t ch) const;
  // The Alt-key for a character that followed Esc at once (a letter or a digit), if any.
  static std::optional<KeyEvent> AltKey(uint32_t ch);

 private:
  ModifiedKeys modified_;
};

}  // namespace reader
