#pragma once

#include <cstdint>

namespace reader {

// Whether a display that can show `colours` colours (0: it cannot set any) is taken for a
// monochrome adapter: with fewer than eight colours, or whenever NO_COLOR (its value given,
// null when unset) is set and not empty. Every host decides so; each draws the result itself.
bool ShownAsMonochrome(int colours, const char* noColor);

// How a monochrome display shows a PC attribute byte: foreground 0 on background 7 in reverse
// video, foreground 1 or 9 on background 0 underlined, foreground 8 to 15 bold, foreground 0 on
// background 0 blank; anything else as normal text. Bit 7 blinks while bright backgrounds are
// off and means nothing while they are on.
struct MonochromeLook {
  bool reverse = false;
  bool underline = false;
  bool bold = false;
  bool blank = false;
  bool blink = false;

  friend bool operator==(const MonochromeLook&, const MonochromeLook&) = default;
};
MonochromeLook MonochromeLookOf(uint8_t attr, bool brightBackground);

}  // namespace reader
