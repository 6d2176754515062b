#include "host/terminal/cell_style.h"

#include "host/cell_attribute.h"
#include "host/monochrome_display.h"

namespace reader {

int8_t AnsiColour(int pcColour) {
  // PC order: black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue and red,
  // cyan and brown (yellow).
  static constexpr int8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<int8_t>(kAnsi[pcColour & 7] + (pcColour & 8));
}

CellStyle StyleOf(uint8_t attr, ColourDepth depth, bool brightBackground) {
  const int fg = ForegroundOf(attr);
  const bool bit7 = BlinkBitOf(attr);
  CellStyle style;
  if (depth == ColourDepth::kMonochrome) {
    const MonochromeLook look = MonochromeLookOf(attr, brightBackground);
    style.reverse = look.reverse;
    style.underline = look.underline;
    style.bold = look.bold;
    style.blank = look.blank;
    style.blink = look.blink;
    return style;
  }
  int bg = BackgroundOf(attr);
  if (bit7) {
    if (brightBackground) {
      bg |= 8;
    } else {
      style.blink = true;
    }
  }
  if (depth == ColourDepth::kSixteen) {
    style.foreground = AnsiColour(fg);
    style.background = AnsiColour(bg);
    return style;
  }
  // Eight colours: a bright foreground is bold; dark grey behind is light grey, other bright
  // backgrounds their dark forms, so bars stay readable.
  style.foreground = AnsiColour(fg & 7);
  style.bold = (fg & 8) != 0;
  style.background = bg == 8 ? AnsiColour(7) : AnsiColour(bg & 7);
  return style;
}

}  // namespace reader
