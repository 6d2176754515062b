#pragma once

#include <optional>
#include <string_view>

#include "host/typed_fold.h"

namespace reader {

// A key as a browser's keyboard event names it: the event's `key` (a character typed, or a
// named key such as "PageDown" or "F3") and the modifiers held.
struct BrowserKey {
  std::string_view key;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// The PC key the browser key stands for: a character code (code page 437; accented letters
// typed give their glyph's byte), or an extended key with its scan code, as a PC's BIOS reports
// it with Ctrl, Alt and Shift. A character code page 437 lacks gives the keys of its plain
// form, as on every host (TypedCharacterKeys: ø o, — - -). Nothing for a key the PC has no code
// for (a modifier alone, a character neither has, Ctrl-Z): the page then leaves the key to the
// browser.
KeyList PcKeyOf(const BrowserKey& key);

// True for a key the reader gives a meaning (the codes host/key_codes.h names, the characters
// typed, Enter, Esc, Tab and Backspace): the page keeps the browser's own shortcut for it (a
// search, a reload, a menu) from acting. Other keys reach the reader and the browser both.
bool ReaderUsesKey(const KeyEvent& key);

}  // namespace reader
