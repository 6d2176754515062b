#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/console_backend.h"
#include "ui/contents_menu.h"

namespace reader {

struct Reader;

// What a mouse event stands for, as the keys that do the same.

// The key of the command word ("<F>ind", "<T>o file", ...) that covers the 0-based offset in a
// bar's text. A word runs from its "<" up to the next comma or command word, without the blanks
// at its end.
std::optional<uint8_t> CommandKeyAt(std::string_view barText, int offset);

// In the key loop: the wheel as three Up or three Down keys; a press on a command word of the
// top bar (<I>nfo, <M>enu) or of the bottom bar (<F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit)
// as its letter. Nothing for any other event.
std::vector<KeyEvent> ReaderKeysForMouse(const Reader& r, const MouseEvent& mouse);

// In the contents menu: the wheel as Up or Down; a press on an entry as Enter on that entry.
struct MenuMouseKey {
  KeyEvent key;
  int entry = 0;  // the entry to select first (1-based), 0: the selection stays
};
std::optional<MenuMouseKey> MenuKeyForMouse(const Reader& r, const MenuLayout& layout,
                                            const MouseEvent& mouse);

}  // namespace reader
