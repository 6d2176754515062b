#include "host/windows/console_cells.h"

#include "host/cp437.h"

namespace reader {

ConsoleCell ComposeConsoleCell(uint8_t character, uint8_t attribute, bool brightBackground) {
  const uint8_t shown = brightBackground ? attribute : static_cast<uint8_t>(attribute & 0x7F);
  return {static_cast<char16_t>(Cp437ToUnicode(character)), shown};
}

uint32_t ConsoleCursorSize(uint8_t start, uint8_t end) {
  constexpr int kCellLines = 8;
  const int first = start & 0x1F;
  const int last = end & 0x1F;
  if (first > last || first >= kCellLines) return 100;
  const int lines = (last < kCellLines ? last : kCellLines - 1) - first + 1;
  return static_cast<uint32_t>(lines * 100 / kCellLines);
}

}  // namespace reader
