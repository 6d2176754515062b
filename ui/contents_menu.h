#pragma once

#include <cstdint>
#include <string>

#include "ui/reader.h"

namespace reader {

// Where the contents menu puts its entries: one column up to 15 entries, two up to 30, three
// beyond. a is the number of entries in the first column, b the last entry of the second; x1..x3
// are the first columns of the entries, top the row above the first entry.
struct MenuLayout {
  int columns = 1;
  int a = 0;
  int b = 0;
  int x1 = 0, x2 = 0, x3 = 0;
  int top = 0;
};

// The layout for entryCount entries that are all `width` characters long.
MenuLayout LayOutMenu(int entryCount, int width);
int MenuEntryColumn(const MenuLayout& layout, int k);
int MenuEntryRow(const MenuLayout& layout, int k);

// The selection after an extended key (Home, End, Up, Down, Left, Right); s is the old one.
int MoveMenuSelection(const MenuLayout& layout, int entryCount, int s, uint8_t scanCode);

// The entry (1-based) that agrees with prefix in the most leading characters, letters compared
// without regard to case; the lowest such entry among equals, 0 when none agrees at all.
int BestMenuEntry(const ManuscriptHeader& header, std::string_view prefix);

// Colours of one opening of the menu.
struct MenuColours {
  int fore = 15, back = 1;    // frame, fill, prompt and entries
  uint8_t selectAttr = 0x30;  // the selected entry
  int titleFore = 14;         // title lines, on the menu background
  uint8_t menuAttr() const { return ScreenLayer::MakeAttr(fore, back); }
};

// The colours for the adapter and the header's menu style; a style above 3 on a colour screen is
// replaced by 1 in the header first.
MenuColours ChooseMenuColours(Reader& r);

// What one opening of the menu works with.
struct ContentsMenu {
  MenuColours colours;
  MenuLayout layout;
  std::string typedPrefix;  // at most 20 letters, digits and blanks
};

// The whole menu: colours, screen, choice, the jump to the chosen section (not after Esc) and the
// reader screen drawn again.
void RunContentsMenu(Reader& r);
// Lays the menu out, draws it and runs its keys until Enter or Esc; leaves the choice in
// menuSelection and cancelKey (27 after Esc, else 0).
void ChooseMenuEntry(Reader& r, ContentsMenu& menu);
// The menu's frame, titles, entries with the selection highlighted, and the prompt with the
// letters typed so far, the cursor behind them.
void DrawMenuScreen(Reader& r, const ContentsMenu& menu);
// Entry menuSelection at its place in the menu's colour, or in the selection colour.
void DrawMenuEntry(Reader& r, const ContentsMenu& menu);
void HighlightMenuEntry(Reader& r, const ContentsMenu& menu);

}  // namespace reader
