#pragma once

#include <cstdint>

#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {

class ScreenLayer;

// Draws line n into all 80 cells of screen row `row` (margin, horizontal scroll, tabs, phrases,
// highlighting); a line beyond lineCount gives 80 blanks in textAttr.
void DrawTextRow(const Volume& volume, VolumeView& state, ScreenLayer& screen, uint16_t n,
                 uint8_t row);

}  // namespace reader
