#pragma once

#include <cstdint>

#include "host/typed_fold.h"

namespace reader {

// A key record of the Windows console (KEY_EVENT_RECORD's fields), without windows.h, so that
// the translation is plain code.
struct ConsoleKeyRecord {
  bool down = true;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;   // the PC's make code
  char32_t character = 0;  // the character typed (a surrogate pair joined); 0: none
  uint32_t controlState = 0;
};

// dwControlKeyState's bits.
namespace console_state {
inline constexpr uint32_t kRightAlt = 0x0001;
inline constexpr uint32_t kLeftAlt = 0x0002;
inline constexpr uint32_t kRightCtrl = 0x0004;
inline constexpr uint32_t kLeftCtrl = 0x0008;
inline constexpr uint32_t kShift = 0x0010;
inline constexpr uint32_t kNumLock = 0x0020;
inline constexpr uint32_t kEnhanced = 0x0100;
}  // namespace console_state

// The key as the PC's keyboard BIOS gives it: a character code (code page 437), or for a key
// without one its scan code (F1..F12 and the cursor keys in their plain, Shift, Ctrl and Alt
// groups, Alt with a letter or a digit, Shift-Tab). A character code page 437 lacks gives the
// keys of its plain form, as on every host (TypedCharacterKeys: ø o, — - -). Nothing for a
// release, a modifier alone, a character neither has, or Ctrl-Z (no suspending on Windows).
KeyList TranslateConsoleKey(const ConsoleKeyRecord& record);

// The character of a key record: the console sends one beyond U+FFFF as two key-down records,
// a high and a low surrogate; the first gives 0 (no character yet), the second the whole
// character. A surrogate without its other half is given as it came (and so typed as nothing).
class ConsoleCharacterJoiner {
 public:
  char32_t Join(bool down, char16_t unit);

 private:
  char16_t high_ = 0;
};

}  // namespace reader
