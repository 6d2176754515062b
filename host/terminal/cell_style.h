#pragma once

#include <cstdint>

namespace reader {

// How many colours the terminal shows the screen with.
enum class ColourDepth {
  kMonochrome,  // no colour (a monochrome adapter): reverse, underline, bold, blink
  kEight,       // the eight ANSI colours; bright foregrounds as bold
  kSixteen,     // the sixteen ANSI colours: every attribute exact
};

// Colours and modes a terminal draws a cell with. Colours are ANSI colour numbers (0..15), or -1
// for the terminal's own (monochrome).
struct Rendition {
  int8_t foreground = -1;
  int8_t background = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;

  friend bool operator==(const Rendition&, const Rendition&) = default;
};

// The terminal rendering of a PC attribute byte.
struct CellStyle : Rendition {
  bool blank = false;  // shown as a space whatever the character

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The ANSI colour number of a PC colour number 0..15 (PC blue 1 is ANSI 4, PC red 4 is ANSI 1).
int8_t AnsiColour(int pcColour);

// The rendering of attr at the depth. brightBackground: bit 7 is a bright background, else blink.
CellStyle StyleOf(uint8_t attr, ColourDepth depth, bool brightBackground);

}  // namespace reader
