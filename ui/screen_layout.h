#pragma once

#include <functional>

#include "ui/reader.h"

namespace reader {

// From now on a change of the terminal's height lays the screen out again at the new height:
// screenRows follows it, the top line stays, the bars go to the new first and last rows, and a
// dialogue, box or run in progress is shown again in place.
void FollowResizes(Reader& r);

// The screen at `rows` rows: the text window and its bars drawn again (or the screen that
// redrawScreen draws), then the parts shown over them carried over from the old screen (those
// of the bottom row to the new bottom row), the cursor with them.
void LayOutAgain(Reader& r, int rows);

// While it lives, `part` of the screen is kept over the text window when the height changes.
class KeepOnResize {
 public:
  KeepOnResize(Reader& r, ShownPart part);
  ~KeepOnResize();
  KeepOnResize(const KeepOnResize&) = delete;
  KeepOnResize& operator=(const KeepOnResize&) = delete;

 private:
  Reader& r_;
};

// While it lives, a change of the height draws the whole screen with `draw` (which also puts the
// cursor) instead of the text window.
class RedrawOnResize {
 public:
  RedrawOnResize(Reader& r, std::function<void()> draw);
  ~RedrawOnResize();
  RedrawOnResize(const RedrawOnResize&) = delete;
  RedrawOnResize& operator=(const RedrawOnResize&) = delete;

 private:
  Reader& r_;
  std::function<void()> previous_;
};

}  // namespace reader
