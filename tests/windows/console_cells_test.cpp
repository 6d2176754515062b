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

TEST(ConsoleCells, MonochromeLooksInTheConsolesOwnColours) {
  struct Case {
    const char* name;
    uint8_t attribute;
    bool bright;
    uint8_t own;
    ConsoleCell expected;
  };
  constexpr uint16_t kUnder = kConsoleUnderscore;
  const Case cases[] = {
      {"normal", 0x07, false, 0x07, {u'A', 0x07}},
      {"any colour is normal", 0x16, false, 0x07, {u'A', 0x07}},
      {"normal in a console of other colours", 0x42, false, 0x1E, {u'A', 0x1E}},
      {"bold", 0x0F, false, 0x07, {u'A', 0x0F}},
      {"reverse", 0x70, false, 0x07, {u'A', 0x70}},
      {"reverse of other colours", 0x70, false, 0x1E, {u'A', 0xE1}},
      {"reverse bold", 0x78, true, 0x07, {u'A', 0x78}},
      {"underline", 0x01, false, 0x07, {u'A', static_cast<uint16_t>(kUnder | 0x07)}},
      {"bright underline", 0x09, false, 0x07, {u'A', static_cast<uint16_t>(kUnder | 0x0F)}},
      {"underline needs a black background", 0x71, false, 0x07, {u'A', 0x07}},
      {"blank", 0x00, false, 0x07, {u' ', 0x07}},
      {"blink not shown", 0x87, false, 0x07, {u'A', 0x07}},
      {"bit 7 with bright backgrounds", 0xF0, true, 0x07, {u'A', 0x70}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeConsoleCell('A', c.attribute, c.bright, true, c.own), c.expected) << c.name;
  }
}

TEST(ConsoleCells, CursorSizeFromTheScanLines) {
  EXPECT_EQ(ConsoleCursorSize(6, 7), 25u);   // the underline cursor
  EXPECT_EQ(ConsoleCursorSize(0, 7), 100u);  // the block cursor
  EXPECT_EQ(ConsoleCursorSize(4, 7), 50u);
  EXPECT_EQ(ConsoleCursorSize(12, 13), 100u);  // lines beyond an 8-line cell: a block
  // A monochrome adapter's 14-line cell: its underline cursor stays an underline.
  EXPECT_EQ(ConsoleCursorSize(12, 13, kMonochromeCellLines), 14u);
  EXPECT_EQ(ConsoleCursorSize(0, 13, kMonochromeCellLines), 100u);
  EXPECT_EQ(ConsoleCursorSize(6, 7, kMonochromeCellLines), 14u);
}

}  // namespace
}  // namespace reader
