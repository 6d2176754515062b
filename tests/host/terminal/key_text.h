#pragma once

#include <cstdio>
#include <string>

#include "host/console_backend.h"

namespace reader {

// A key as text: a character as itself, a control character as ^NN, a scan code as [NN] (hex),
// a keypad key as [NN:c] with the character it types in a text field, a mouse event as
// <action column,row>.
inline std::string KeyText(const KeyEvent& key) {
  char text[24];
  if (key.mouse) {
    const char* action = key.mouse->action == MouseEvent::Action::kPress     ? "press"
                         : key.mouse->action == MouseEvent::Action::kWheelUp ? "up"
                                                                             : "down";
    std::snprintf(text, sizeof text, "<%s %d,%d>", action, key.mouse->column, key.mouse->row);
  } else if (key.extended && key.keypadCharacter != 0) {
    std::snprintf(text, sizeof text, "[%02X:%c]", key.code, key.keypadCharacter);
  } else if (key.extended) {
    std::snprintf(text, sizeof text, "[%02X]", key.code);
  } else if (key.code < 0x20 || key.code >= 0x7F) {
    std::snprintf(text, sizeof text, "^%02X", key.code);
  } else {
    return std::string(1, static_cast<char>(key.code));
  }
  return text;
}

}  // namespace reader
