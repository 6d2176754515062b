#pragma once

#include <cstdint>

namespace reader {

// One input event as the terminal screen delivers it: a key's code (terminal_key.h, for a key
// sequence that the terminal's entry names), or one byte of what the terminal sent.
struct InputEvent {
  bool functionKey = false;
  uint32_t code = 0;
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
