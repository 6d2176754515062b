#pragma once

#include <cstdint>
#include <optional>

#include "host/console_backend.h"

namespace reader {

// One input event as the terminal screen delivers it.
struct InputEvent {
  enum class Kind : uint8_t {
    kByte,     // one byte of what the terminal sent, in code
    kKey,      // a key sequence that the terminal's entry names: its key's code (terminal_key.h)
    kMouse,    // a mouse report: its event, none for a report the program does not use
    kDropped,  // bytes read and dropped (no key): they end what an Esc began
  };
  Kind kind = Kind::kByte;
  uint32_t code = 0;
  std::optional<MouseEvent> mouse;

  static InputEvent Byte(uint8_t byte) { return {Kind::kByte, byte, std::nullopt}; }
  static InputEvent Key(int keyCode) {
    return {Kind::kKey, static_cast<uint32_t>(keyCode), std::nullopt};
  }
  static InputEvent Mouse(std::optional<MouseEvent> event) { return {Kind::kMouse, 0, event}; }
  static InputEvent Dropped() { return {Kind::kDropped, 0, std::nullopt}; }
};

// Where key input comes from: the terminal, or in tests and fuzzing a prepared byte stream.
class KeyInputSource {
 public:
  virtual ~KeyInputSource() = default;
  // The next event if one is there now (the rest of an escape sequence is awaited for the
  // escape delay); false when nothing is there.
  virtual bool ReadNow(InputEvent& event) = 0;
};

}  // namespace reader
