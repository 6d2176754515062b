/*
 * Runs a full-screen menu and moves the reader to the section chosen in it. RunContentsMenu picks
 * the colours and clears the screen, ChooseMenuEntry works out the layout and turns keys and mouse
 * events into a new selection, and the result comes back through menuSelection and cancelKey in
 * the shared reader state. The drawing helpers take their entry from menuSelection too, so the old
 * entry has to be repainted before the selection changes and the new one highlighted afterwards.
 */
#include "ui/contents_menu.h"

#include <algorithm>

#include "console/upper_case.h"
#include "host/key_codes.h"
#include "ui/mouse_keys.h"
#include "ui/screen_layout.h"
#include "ui/text_window.h"

namespace reader {

namespace {

// The prompt starts in column 18 and is 32 characters long, so typed letters begin in column 50
// and twenty of them end in column 69, inside the frame at column 80.
constexpr int kMaxTypedPrefix = 20;
constexpr int kThreeColumnWidth = 22;  // x2 - x1 - 2 in three columns

bool IsTypeAheadKey(uint8_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
         (code >= '0' && code <= '9') || code == ' ';
}

// Cuts every entry longer than the three-column width; true when anything was cut.
bool CutEntriesForThreeColumns(ManuscriptHeader& header) {
  bool cut = false;
  for (int k = 1; k <= header.menuEntryCount(); ++k) {
    std::string entry = header.menuEntry(k);
    if (entry.size() > kThreeColumnWidth) {
      // The local string is a copy, so the view cut from it stays valid while the header's own
      // text is replaced.
      header.setMenuEntry(k, std::string_view(entry).substr(0, kThreeColumnWidth));
      cut = true;
    }
  }
  return cut;
}

void WriteEntry(Reader& r, const ContentsMenu& menu, uint8_t attr) {
  const int k = r.state.menuSelection;
  r.screen.WriteAttrString(MenuEntryColumn(menu.layout, k), MenuEntryRow(menu.layout, k), attr,
                           r.volume.header.menuEntry(k));
}

}  // namespace

// The first column takes a rounded-up third and the second the rounded-up half of the rest: 32
// entries give a = 11 and b = 22, leaving 10 for the third. With width 22 the columns start at 6,
// 30 and 54, and top = 8 puts the longest one on rows 9 to 19.
MenuLayout LayOutMenu(int entryCount, int width) {
  MenuLayout m;
  const int half = width / 2;
  m.columns = entryCount <= 15 ? 1 : (entryCount <= 30 ? 2 : 3);
  if (m.columns == 1) {
    m.a = entryCount;
    m.b = entryCount;
    m.x1 = 41 - half;
    m.top = 13 - entryCount / 2 - (entryCount < 9 ? 1 : 0);
    return m;
  }
  if (m.columns == 2) {
    m.a = (entryCount + 1) / 2;
    m.b = entryCount;
    m.x1 = 21 - half;
    m.x2 = 61 - half;
  } else {
    m.a = (entryCount + 2) / 3;
    const int rest = entryCount - m.a;
    m.b = m.a + (rest + 1) / 2;
    m.x1 = 17 - half;
    m.x2 = 41 - half;
    m.x3 = 65 - half;
  }
  m.top = 13 - m.a / 2;
  return m;
}

int MenuEntryColumn(const MenuLayout& layout, int k) {
  if (layout.columns == 1 || k <= layout.a) return layout.x1;
  if (layout.columns == 2 || k <= layout.b) return layout.x2;
  return layout.x3;
}

int MenuEntryRow(const MenuLayout& layout, int k) {
  if (layout.columns == 1 || k <= layout.a) return layout.top + k;
  if (layout.columns == 2 || k <= layout.b) return layout.top + k - layout.a;
  return layout.top + k - layout.b;
}

int MoveMenuSelection(const MenuLayout& layout, int n, int s, uint8_t scanCode) {
  const int a = layout.a;
  const int b = layout.b;
  switch (scanCode) {
    case scan::kHome:
      return 1;
    case scan::kEnd:
      return n;
    case scan::kUp:
      return s > 1 ? s - 1 : n;
    case scan::kDown:
      return s < n ? s + 1 : 1;
    case scan::kLeft:
    case scan::kRight:
      break;
    default:
      return s;
  }
  if (layout.columns == 1) return s;
  // Left and Right both switch sides here. With 17 entries a is 9, so entry 9 leads to 18, which
  // is capped to 17, and from there the key leads to 8.
  if (layout.columns == 2) return std::min(s > a ? s - a : s + a, n);
  if (scanCode == scan::kLeft) {
    // Left from the first column wraps to the third, which can be shorter, hence the cap: with 32
    // entries, 11 would become 33 and gives 32.
    if (s <= a) return std::min(s + b, n);
    if (s <= b) return s - a;
    return s - b + a;
  }
  if (s <= a) return s + a;
  if (s <= b) return std::min(s - a + b, n);
  return s - b;
}

// Counting matched characters lets a mistyped letter still find something: "inz" scores 2 on both
// "Index" and "Intro" and keeps the earlier one, while "int" scores 3 on "Intro".
int BestMenuEntry(const ManuscriptHeader& header, std::string_view prefix) {
  int best = 0;
  size_t bestLength = 0;
  for (int k = 1; k <= header.menuEntryCount(); ++k) {
    const std::string entry = header.menuEntry(k);
    const size_t limit = std::min(entry.size(), prefix.size());
    size_t m = 0;
    while (m < limit && UpperCaseByte(static_cast<uint8_t>(entry[m])) ==
                            UpperCaseByte(static_cast<uint8_t>(prefix[m]))) {
      ++m;
    }
    if (m > bestLength) {
      bestLength = m;
      best = k;
    }
  }
  return best;
}

MenuColours ChooseMenuColours(Reader& r) {
  if (!r.screen.IsColourAdapter()) return {.fore = 15, .back = 0, .selectAttr = 0x70};
  ManuscriptHeader& header = r.volume.header;
  if (header.menuStyle() > 3) header.setMenuStyle(1);
  switch (header.menuStyle()) {
    case 2:
      return {.fore = 7, .back = 0, .selectAttr = 0x30};
    case 3:
      return {.fore = 15, .back = 4, .selectAttr = 0x70};
    default:  // 1, and 0, which has no colours of its own
      return {.fore = 15, .back = 1, .selectAttr = 0x30};
  }
}

void DrawMenuEntry(Reader& r, const ContentsMenu& menu) {
  WriteEntry(r, menu, menu.colours.menuAttr());
}

void HighlightMenuEntry(Reader& r, const ContentsMenu& menu) {
  WriteEntry(r, menu, menu.colours.selectAttr);
}

void DrawMenuScreen(Reader& r, const ContentsMenu& menu) {
  const ManuscriptHeader& header = r.volume.header;
  ReaderState& s = r.state;
  const int back = menu.colours.back;
  r.screen.DrawFrame(1, 1, 80, s.screenRows, menu.colours.fore, back, 1);
  for (int k = 1; k <= header.titleLineCount(); ++k) {
    r.screen.WriteCentred(1, 80, k, menu.colours.titleFore, back, header.titleLine(k));
  }
  // WriteEntry reads the entry number from menuSelection, so the loop borrows that field, and the
  // real selection has to be put back before the highlight is drawn.
  const uint8_t selection = s.menuSelection;
  for (int k = 1; k <= header.menuEntryCount(); ++k) {
    s.menuSelection = static_cast<uint8_t>(k);
    DrawMenuEntry(r, menu);
  }
  s.menuSelection = selection;
  HighlightMenuEntry(r, menu);

  r.host.console.consoleAttr = menu.colours.menuAttr();
  // The prompt comes last because ChooseMenuEntry adds and erases letters wherever the cursor
  // stands.
  r.screen.GotoCell(18, s.screenRows - 1);
  WriteAtCursor(r, "Use arrow keys or type letters: " + menu.typedPrefix);
}

void ChooseMenuEntry(Reader& r, ContentsMenu& menu) {
  ManuscriptHeader& header = r.volume.header;
  ReaderState& s = r.state;
  const int n = header.menuEntryCount();

  menu.layout = LayOutMenu(n, s.menuWidth);
  if (menu.layout.columns == 3 && CutEntriesForThreeColumns(header)) {
    s.menuWidth = kThreeColumnWidth;
    menu.layout = LayOutMenu(n, s.menuWidth);
  }
  menu.typedPrefix.clear();

  DrawMenuScreen(r, menu);
  r.screen.CursorOn();
  // The menu is drawn again, typed letters and all, at a new height of the screen.
  const RedrawOnResize redraw(r, [&r, &menu] {
    r.screen.FillBox(1, 1, 80, r.state.screenRows, menu.colours.fore, menu.colours.back, ' ');
    DrawMenuScreen(r, menu);
  });

  uint8_t key = 0;
  for (;;) {
    KeyEvent event = r.input.ReadKeyOrMouse();
    if (event.mouse) {
      const std::optional<MenuMouseKey> mouseKey = MenuKeyForMouse(r, menu.layout, *event.mouse);
      if (!mouseKey) continue;
      if (mouseKey->entry != 0) {
        // The mouse moves the selection here, so the old entry must lose its highlight first; the
        // DrawMenuEntry after this block already paints the new one.
        DrawMenuEntry(r, menu);
        s.menuSelection = static_cast<uint8_t>(mouseKey->entry);
      }
      event = mouseKey->key;
    }
    key = event.code;
    DrawMenuEntry(r, menu);
    // Extended keys are tested first because their scan codes overlap letters: Up arrives as 72,
    // which is also H.
    if (event.extended) {
      s.menuSelection =
          static_cast<uint8_t>(MoveMenuSelection(menu.layout, n, s.menuSelection, key));
    } else if (IsTypeAheadKey(key)) {
      if (menu.typedPrefix.size() < kMaxTypedPrefix) {
        DrawMenuEntry(r, menu);
        const char typed = static_cast<char>(key);
        WriteAtCursor(r, std::string_view(&typed, 1));
        menu.typedPrefix += typed;
        const int best = BestMenuEntry(header, menu.typedPrefix);
        // Without a match the letter stays in the prefix and the selection does not move.
        if (best > 0) s.menuSelection = static_cast<uint8_t>(best);
      }
    } else if (key == kBackspace) {
      if (!menu.typedPrefix.empty()) {
        menu.typedPrefix.pop_back();
        const int row = r.screen.CursorRow();
        r.screen.GotoCell(r.screen.CursorColumn() - 1, row);
        WriteAtCursor(r, " ");
        r.screen.GotoCell(r.screen.CursorColumn() - 1, row);
      }
    }
    HighlightMenuEntry(r, menu);
    if (!event.extended && (key == kEnter || key == kEsc)) break;
  }
  s.cancelKey = key == kEsc ? kEsc : 0;
  r.screen.CursorOff();
}

void RunContentsMenu(Reader& r) {
  ReaderState& s = r.state;
  r.screen.EnableBrightBackground(s.adapterClass);
  ContentsMenu menu;
  menu.colours = ChooseMenuColours(r);
  r.screen.FillBox(1, 1, 80, s.screenRows, menu.colours.fore, menu.colours.back, ' ');
  ChooseMenuEntry(r, menu);
  if (s.cancelKey != kEsc) {
    s.topLine = r.volume.header.sectionStart(s.menuSelection);
    // topIndex is the zero-based partner of topLine, so both change together; after Esc neither is
    // touched and the text returns at its old place.
    s.topIndex = static_cast<uint16_t>(s.topLine - 1);
  }
  DrawBars(r);
  RedrawText(r);
}

}  // namespace reader
