#include "host/windows/console_cells.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

TEST(ConsoleCells, GlyphsAndThePcColoursAsTheConsoleHasThem) {
  struct Case {
    uint8_t character, attribute;
    bool bright;
    ConsoleCell expected;
  };
  const Case cases[] = {
      {'A', 0x07, false, {u'A', 0x07}},
      {0xC9, 0x1F, false, {u'\u2554', 0x1F}},  // double frame corner, white on blue
      {0x00, 0x70, false, {u' ', 0x70}},       // byte 0 shows as a blank
      {0x01, 0x0E, false, {u'\u263A', 0x0E}},  // a picture glyph of the control codes
      {0xB0, 0x9C, false, {u'\u2591', 0x1C}},  // blink: no bright background
      {0xB0, 0x9C, true, {u'\u2591', 0x9C}},   // bit 7 as the bright background
      {'x', 0xF0, true, {u'x', 0xF0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeConsoleCell(c.character, c.attribute, c.bright), c.expected)
        << int{c.character} << " " << int{c.attribute};
  }
}

TEST(ConsoleCells, CursorSizeFromTheScanLines) {
  EXPECT_EQ(ConsoleCursorSize(6, 7), 25u);   // the underline cursor
  EXPECT_EQ(ConsoleCursorSize(0, 7), 100u);  // the block cursor
  EXPECT_EQ(ConsoleCursorSize(4, 7), 50u);
  EXPECT_EQ(ConsoleCursorSize(12, 13), 100u);  // lines beyond an 8-line cell: a block
}

}  // namespace
}  // namespace reader
