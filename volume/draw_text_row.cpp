/*
 * Composes the whole line into local cells first, then passes them to the screen layer in
 * stretches of equal attribute.
 */
#include "volume/draw_text_row.h"

#include <string_view>

#include "console/screen_layer.h"
#include "volume/text_row.h"

namespace reader {

// Writes the composed row in runs of one attribute each.
void DrawTextRow(const Volume& volume, VolumeView& state, ScreenLayer& screen, uint16_t n,
                 uint8_t row) {
  TextRowCells cells;
  ComposeTextRow(volume, state, n, cells);
  const auto* chars = reinterpret_cast<const char*>(cells.chars.data());
  size_t start = 0;
  while (start < cells.attrs.size()) {
    // The first cell belongs to its run unconditionally, so each pass advances. If the attribute
    // changes only at index 10, the writes start at columns 1 and 11.
    size_t stop = start + 1;
    while (stop < cells.attrs.size() && cells.attrs[stop] == cells.attrs[start]) ++stop;
    screen.WriteAttrString(static_cast<int>(start) + 1, row, cells.attrs[start],
                           std::string_view(chars + start, stop - start));
    start = stop;
  }
}

}  // namespace reader
