#pragma once

#include <array>
#include <cstdint>

#include "manuscript/volume.h"

namespace reader {

// The 80 cells of one text row, column 1 at index 0.
struct TextRowCells {
  std::array<uint8_t, 80> chars;
  std::array<uint8_t, 80> attrs;
};

// Lays out line n as it appears in a text row: left margin, horizontal scroll, tabs, phrases,
// highlighting and the right edge. Every cell is set; a line beyond lineCount is all blanks in
// textAttr. DrawTextRow writes the result to the screen.
void ComposeTextRow(const Volume& volume, ReaderState& state, uint16_t n, TextRowCells& cells);

}  // namespace reader
