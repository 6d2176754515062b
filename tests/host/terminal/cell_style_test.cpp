/*
 * Checks how a PC text attribute turns into terminal colours and flags at each colour depth.
 * AnsiColour reorders a colour number, and StyleOf applies the depth's rules, with
 * brightBackground deciding whether bit 7 brightens the background or blinks.
 */
#include "host/terminal/cell_style.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

TEST(CellStyleTest, AnsiOrderOfPcColours) {
  // The PC keeps blue in bit 0 and red in bit 2, ANSI the other way round, so these two bits swap
  // while green and bright stay: 3 (011) becomes 6 (110).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), expected[pc]) << pc;
}

struct StyleCase {
  const char* name;
  uint8_t attr;
  ColourDepth depth;
  bool brightBackground;
  CellStyle expected;
};

CellStyle Colours(int8_t fg, int8_t bg, bool bold = false, bool blink = false) {
  CellStyle s;
  s.foreground = fg;
  s.background = bg;
  s.bold = bold;
  s.blink = blink;
  return s;
}

CellStyle Mono(bool bold, bool underline, bool reverse, bool blink, bool blank = false) {
  CellStyle s;
  s.bold = bold;
  s.underline = underline;
  s.reverse = reverse;
  s.blink = blink;
  s.blank = blank;
  return s;
}

TEST(CellStyleTest, Renderings) {
  using D = ColourDepth;
  // The low four bits are the foreground, the next three the background. 1Eh has foreground 14,
  // which becomes 11, and background 1, which becomes 4. With eight colours the foreground's
  // bright bit turns into bold, so 14 gives 3 and bold. A bright background falls back to its dark
  // form, except that dark grey becomes light grey, not black.
  const StyleCase cases[] = {
      {"yellow on blue", 0x1E, D::kSixteen, false, Colours(11, 4)},
      {"bright bg when on", 0xCF, D::kSixteen, true, Colours(15, 9)},
      {"blink when off", 0xCF, D::kSixteen, false, Colours(15, 1, false, true)},
      {"black on black exact", 0x00, D::kSixteen, false, Colours(0, 0)},
      {"8 colours: bright fg bold", 0x1E, D::kEight, false, Colours(3, 4, true)},
      {"8 colours: dark grey bg light grey", 0x8F, D::kEight, true, Colours(7, 7, true)},
      {"8 colours: bright red bg dark red", 0xC0, D::kEight, true, Colours(0, 1)},
      {"8 colours: blink when off", 0x8F, D::kEight, false, Colours(7, 0, true, true)},
      {"mono reverse", 0x70, D::kMonochrome, false, Mono(false, false, true, false)},
      {"mono reverse bold", 0x78, D::kMonochrome, true, Mono(true, false, true, false)},
      {"mono underline", 0x01, D::kMonochrome, false, Mono(false, true, false, false)},
      {"mono bright underline", 0x09, D::kMonochrome, false, Mono(true, true, false, false)},
      {"mono bold", 0x0F, D::kMonochrome, false, Mono(true, false, false, false)},
      {"mono blank", 0x00, D::kMonochrome, false, Mono(false, false, false, false, true)},
      {"mono normal", 0x17, D::kMonochrome, false, Mono(false, false, false, false)},
      {"mono blink", 0x87, D::kMonochrome, false, Mono(false, false, false, true)},
      {"mono no blink when bright", 0x87, D::kMonochrome, true, Mono(false, false, false, false)},
      {"mono underline needs black bg", 0x71, D::kMonochrome, false,
       Mono(false, false, false, false)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleOf(c.attr, c.depth, c.brightBackground), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace reader
