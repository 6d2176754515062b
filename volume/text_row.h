#pragma once

#include <array>
#include <cstdint>

#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {

// The 80 cells of one text row, column 1 at index 0.
struct TextRowCells {
  std::array<uint8_t, 80> chars;
  std::array<uint8_t, 80> attrs;
};

// For each character of line n's plain text (markup dropped, as the search sees it): the screen
// column (1..80) where the row shows it, or 0 where it is not on screen (scrolled off, past
// column 80, a hidden mark).
using TextColumns = std::array<uint8_t, 255>;

// Lays out line n as it appears in a text row: left margin, horizontal scroll, tabs, phrases,
// highlighting and the right edge. Every cell is set; a line beyond lineCount is all blanks in
// textAttr. DrawTextRow writes the result to the screen.
// When `columns` is given it receives the column of every plain-text character.
void ComposeTextRow(const Volume& volume, VolumeView& state, uint16_t n, TextRowCells& cells,
                    TextColumns* columns = nullptr);

}  // namespace reader
