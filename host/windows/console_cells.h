#pragma once

#include <cstdint>

namespace reader {

// A screen cell as the Windows console holds it (CHAR_INFO): a UTF-16 glyph and an attribute
// word.
struct ConsoleCell {
  char16_t glyph = u' ';
  uint16_t attributes = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

// The cell of a code page 437 character and a PC attribute byte. The console's attribute word
// has the PC's layout (blue, green, red, intensity; the same for the background), so its own 16
// colours show the PC's. Bit 7 is the bright background when the PC has it switched so, and
// blinking otherwise, which the console cannot show (the background stays dark).
// monochrome: the cell as a monochrome display shows the attribute, in the console's own colours
// ownColours (an attribute byte): bold as their bright foreground, underline as the console's
// underscore, reverse video as those colours swapped; the console has no blinking.
ConsoleCell ComposeConsoleCell(uint8_t character, uint8_t attribute, bool brightBackground,
                               bool monochrome = false, uint8_t ownColours = 0x07);

// The console's underscore attribute (COMMON_LVB_UNDERSCORE).
constexpr uint16_t kConsoleUnderscore = 0x8000;

// The console cursor's size in percent of the cell for the PC's cursor shape (start and end
// scan lines of a cell of cellLines lines: 8 on a colour adapter, 14 on a monochrome one),
// 1..100.
constexpr int kColourCellLines = 8;
constexpr int kMonochromeCellLines = 14;
uint32_t ConsoleCursorSize(uint8_t start, uint8_t end, int cellLines = kColourCellLines);

}  // namespace reader
