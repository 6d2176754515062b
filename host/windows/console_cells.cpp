/*
 * Translates PC screen cells and cursor shapes into the console's terms by pure calculation, with
 * no console call and no state kept between calls.
 */
#include "host/windows/console_cells.h"

#include "host/cp437.h"
#include "host/monochrome_display.h"

namespace reader {

ConsoleCell ComposeConsoleCell(uint8_t character, uint8_t attribute, bool brightBackground,
                               bool monochrome, uint8_t ownColours) {
  if (monochrome) {
    const MonochromeLook look = MonochromeLookOf(attribute, brightBackground);
    // The console has sixteen background colours: both halves swap whole.
    const int fore = ownColours & 0x0F;
    const int back = ownColours >> 4;
    // White on black, 0x07, reversed is 0x70; bold then brightens the foreground half after the
    // swap, giving 0x78.
    uint16_t shown = static_cast<uint16_t>(look.reverse ? (fore << 4) | back : ownColours);
    if (look.bold) shown |= 0x08;
    if (look.underline) shown |= kConsoleUnderscore;
    const char16_t glyph = look.blank ? u' ' : static_cast<char16_t>(Cp437ToUnicode(character));
    return {glyph, shown};
  }
  const uint8_t shown = brightBackground ? attribute : static_cast<uint8_t>(attribute & 0x7F);
  return {static_cast<char16_t>(Cp437ToUnicode(character)), shown};
}

uint32_t ConsoleCursorSize(uint8_t start, uint8_t end, int cellLines) {
  const int first = start & 0x1F;
  const int last = end & 0x1F;
  if (first > last || first >= cellLines) return 100;
  const int lines = (last < cellLines ? last : cellLines - 1) - first + 1;
  return static_cast<uint32_t>(lines * 100 / cellLines);
}

}  // namespace reader
