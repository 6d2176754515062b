/*
 * Redraws the screen when the terminal's height changes. The resize handler copies all cells and
 * the cursor position before resizing the console, then either calls redrawScreen or draws the
 * bars and text and puts the registered parts back from the copy. The two guard classes change
 * shared fields of the Reader, so nested guards have to end in the reverse order of their
 * creation.
 */
#include "ui/screen_layout.h"

#include <utility>
#include <vector>

#include "ui/text_window.h"

namespace reader {

void FollowResizes(Reader& r) {
  r.host.console.SetResizeHandler([&r](int rows) { LayOutAgain(r, rows); });
}

void LayOutAgain(Reader& r, int rows) {
  ReaderState& s = r.state;
  Console& console = r.host.console;
  const VideoMemory& video = r.host.video;
  const int oldRows = video.rows();
  std::vector<uint8_t> chars(static_cast<size_t>(video.cellCount()));
  std::vector<uint8_t> attrs(chars.size());
  for (int i = 0; i < video.cellCount(); ++i) {
    chars[static_cast<size_t>(i)] = video.CharAt(i);
    attrs[static_cast<size_t>(i)] = video.AttrAt(i);
  }
  const int cursorColumn = console.cursorColumn();
  const int cursorRow = console.cursorRow();

  console.Resize(rows);
  s.screenRows = static_cast<uint8_t>(rows);
  if (r.redrawScreen) {
    r.redrawScreen();
    return;
  }
  DrawBars(r);
  RedrawText(r);
  for (const ShownPart& part : r.shownParts) {
    const bool bottomRow = part.top == 0;
    const int top = bottomRow ? oldRows : part.top;
    const int bottom = bottomRow ? oldRows : part.bottom;
    for (int row = top; row <= bottom; ++row) {
      // A bottom-row part is read at the old height and written at the new one: growing from 25 to
      // 43 rows moves it from row 25 to row 43.
      const int to = bottomRow ? rows : row;
      for (int col = part.left; col <= part.right; ++col) {
        const auto from = static_cast<size_t>(VideoMemory::IndexOf(col, row));
        r.screen.WriteAttrString(col, to, attrs[from],
                                 std::string_view(reinterpret_cast<const char*>(&chars[from]), 1));
      }
    }
  }
  console.SetAbsoluteCursor(cursorColumn, cursorRow == oldRows ? rows : cursorRow);
}

KeepOnResize::KeepOnResize(Reader& r, ShownPart part) : r_(r) {
  r_.shownParts.push_back(part);
}

KeepOnResize::~KeepOnResize() {
  r_.shownParts.pop_back();
}

RedrawOnResize::RedrawOnResize(Reader& r, std::function<void()> draw)
    : r_(r), previous_(std::exchange(r.redrawScreen, std::move(draw))) {}

// Restoring the earlier function, which may be empty, lets one full-screen drawing be nested in
// another.
RedrawOnResize::~RedrawOnResize() {
  r_.redrawScreen = std::move(previous_);
}

}  // namespace reader
