/*
 * Translates mouse events into the keys that do the same, so that callers need no separate mouse
 * commands. Wheel steps become extended Up and Down keys in both the reader and the menu. A press
 * is matched against the text of the bars or against the cells given by the menu's layout, and one
 * that hits nothing yields no key.
 */
#include "ui/mouse_keys.h"

#include "host/key_codes.h"
#include "ui/reader.h"
#include "ui/text_window.h"

namespace reader {

namespace {

constexpr int kWheelLines = 3;
constexpr int kTopBarCommandsColumn = 65;

}  // namespace

std::optional<uint8_t> CommandKeyAt(std::string_view barText, int offset) {
  if (offset < 0) return std::nullopt;
  const auto at = static_cast<size_t>(offset);
  for (size_t start = barText.find('<'); start != std::string_view::npos;
       start = barText.find('<', start + 1)) {
    // A "<" counts only when one character and a ">" follow it; the length is checked first so
    // that the index stays inside the text.
    if (start + 2 >= barText.size() || barText[start + 2] != '>') continue;
    size_t end = barText.find_first_of(",<", start + 3);
    if (end == std::string_view::npos) end = barText.size();
    while (end > start && barText[end - 1] == ' ') --end;
    // In "<F>ind, <R>epeat" the first word covers offsets 0 to 5 and gives 'F'; the comma and
    // blank at 6 and 7 give nothing, and 'R' starts at 8.
    if (at >= start && at < end) return static_cast<uint8_t>(barText[start + 1]);
  }
  return std::nullopt;
}

std::vector<KeyEvent> ReaderKeysForMouse(const Reader& r, const MouseEvent& mouse) {
  switch (mouse.action) {
    case MouseEvent::Action::kWheelUp:
      return std::vector<KeyEvent>(kWheelLines, KeyEvent(scan::kUp, true));
    case MouseEvent::Action::kWheelDown:
      return std::vector<KeyEvent>(kWheelLines, KeyEvent(scan::kDown, true));
    case MouseEvent::Action::kPress:
      break;
  }
  std::optional<uint8_t> key;
  if (mouse.row == 1) {
    // Columns count from 1 and offsets from 0, so column 65 is offset 0; a press left of it gives
    // a negative offset, which CommandKeyAt rejects.
    key = CommandKeyAt(TopBarCommands(r.volume.header), mouse.column - kTopBarCommandsColumn);
  } else if (mouse.row == r.state.screenRows && mouse.column <= 80) {
    key = CommandKeyAt(BottomBarText(r.volume.header), mouse.column - 1);
  }
  if (!key) return {};
  return {KeyEvent(*key, false)};
}

std::optional<MenuMouseKey> MenuKeyForMouse(const Reader& r, const MenuLayout& layout,
                                            const MouseEvent& mouse) {
  switch (mouse.action) {
    case MouseEvent::Action::kWheelUp:
      // entry stays 0, so the wheel moves on from the current selection.
      return MenuMouseKey{KeyEvent(scan::kUp, true)};
    case MouseEvent::Action::kWheelDown:
      return MenuMouseKey{KeyEvent(scan::kDown, true)};
    case MouseEvent::Action::kPress:
      break;
  }
  const ManuscriptHeader& header = r.volume.header;
  for (int k = 1; k <= header.menuEntryCount(); ++k) {
    const int column = MenuEntryColumn(layout, k);
    // The stored length is used, so blanks that pad an entry can be pressed too.
    const int width = static_cast<int>(header.menuEntry(k).size());
    if (mouse.row == MenuEntryRow(layout, k) && mouse.column >= column &&
        mouse.column < column + width) {
      return MenuMouseKey{KeyEvent(kEnter, false), k};
    }
  }
  return std::nullopt;
}

}  // namespace reader
