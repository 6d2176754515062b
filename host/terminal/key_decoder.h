#pragma once

#include <cstdint>
#include <optional>

#include "host/console_backend.h"

namespace reader {

// Turns what the terminal screen delivers (a key's code, terminal_key.h, or a character) into
// the program's keys: a character code, or a PC scan code for a key without one.
class KeyDecoder {
 public:
  enum class Action {
    kKey,      // key holds the key
    kNothing,  // nothing the program sees
    kEscape,   // Esc: an Alt-key when a character follows at once, else the Esc key
    kSuspend,  // Ctrl-Z: stop the program the way terminal programs do
    kResize,   // the terminal changed its size
    kMouse,    // key holds a mouse event
  };
  struct Result {
    Action action = Action::kNothing;
    KeyEvent key;
  };

  // A key the terminal's entry names (terminal_key::kUp, terminal_key::F(13), ...).
  Result FromFunctionKey(int keyCode) const;
  // An ASCII character, a control byte among them; beyond ASCII nothing (the key reader types
  // those characters with TypedCharacterKeys, as every host does).
  Result FromCharacter(uint32_t ch) const;
  // The Alt-key for a character that followed Esc at once (a letter or a digit), if any.
  static std::optional<KeyEvent> AltKey(uint32_t ch);
};

}  // namespace reader
