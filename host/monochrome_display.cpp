/*
 * Turns a PC attribute byte into monochrome display traits: the colour pair selects at most one of
 * reverse, blank and underline, while bold and blink come from their own bits.
 */
#include "host/monochrome_display.h"

#include "host/cell_attribute.h"

namespace reader {

bool ShownAsMonochrome(int colours, const char* noColor) {
  return colours < 8 || (noColor != nullptr && noColor[0] != '\0');
}

MonochromeLook MonochromeLookOf(uint8_t attr, bool brightBackground) {
  const int fg = ForegroundOf(attr);
  const int bg = BackgroundOf(attr);
  MonochromeLook look;
  // The mask admits foreground 8 too, so attribute 78h is reverse and bold.
  if ((fg & 7) == 0 && bg == 7) {
    look.reverse = true;
  } else if (fg == 0 && bg == 0) {
    look.blank = true;
  } else if ((fg & 7) == 1 && bg == 0) {
    look.underline = true;
  }
  look.bold = (fg & 8) != 0;
  look.blink = BlinkBitOf(attr) && !brightBackground;
  return look;
}

}  // namespace reader
