/*
 * Drives a ScreenLayer over a headless host and checks what reaches video memory, the cursor and
 * the recorded BIOS calls and port writes. The fixture starts the layer on one adapter, VGA unless
 * told otherwise; tests about adapters, start-up calls or snow build their own host and layer.
 * Cells are given as column then row, both from 1, and an attribute byte holds the background in
 * its high four bits and the text colour in its low four. A cell still reading 0x07 in the fixture
 * tests is one that the call under test left alone.
 */
#include "console/screen_layer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"

namespace reader {
namespace {

HeadlessHost::Options WithAdapter(Adapter adapter) {
  HeadlessHost::Options options;
  options.adapter = adapter;
  return options;
}

class ScreenLayerTest : public ::testing::Test {
 protected:
  explicit ScreenLayerTest(Adapter adapter = Adapter::kVga) : h(WithAdapter(adapter)) {
    screen.InitScreenLayer();
    screen.InitConsoleFlags();
    // Both initialisers call the video BIOS, so the records are emptied after them; tests that
    // index biosCalls from 0 would otherwise find the start-up calls first.
    h.pc().ClearRecords();
  }

  // Gives the characters of one row without their attributes. The cast to char lets codes above
  // 127 compare equal to literals such as "\xDA".
  std::string Text(int col, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(h.CharAt(col + i, row)));
    return s;
  }

  // The host must be declared before the layer: members are built in this order and destroyed in
  // reverse, so the layer has a live host for its whole life.
  HeadlessHost h;
  ScreenLayer screen{h.host()};
};

TEST_F(ScreenLayerTest, RunsGoOnAtColumnOneOfTheNextRow) {
  // Columns 78, 79 and 80 take "abc", and "de" goes on at columns 1 and 2 of row 4.
  screen.WriteAttrString(78, 3, 0x1E, "abcde");
  EXPECT_EQ(Text(78, 3, 3), "abc");
  EXPECT_EQ(Text(1, 4, 2), "de");
  EXPECT_EQ(h.AttrAt(2, 4), 0x1E);
  // The cell after the run keeps 0x07, which shows that the run ended after exactly five cells.
  EXPECT_EQ(h.AttrAt(3, 4), 0x07);

  // One cell falls on column 80 of row 4 and the other two on columns 1 and 2 of row 5.
  screen.SetAttrRun(80, 4, 0x70, 3);
  EXPECT_EQ(h.AttrAt(80, 4), 0x70);
  EXPECT_EQ(h.AttrAt(2, 5), 0x70);
  EXPECT_EQ(h.AttrAt(3, 5), 0x07);

  // X and Y fill columns 79 and 80, so Z lands on the cell that SetAttrRun has just coloured 0x70.
  screen.WriteChars(79, 4, "XYZ");
  EXPECT_EQ(h.CharAt(1, 5), 'Z');
  EXPECT_EQ(h.AttrAt(1, 5), 0x70);  // characters only: the attribute stays
}

TEST_F(ScreenLayerTest, EmptyAndZeroRunsWriteNothing) {
  // The generation must be the same after all three calls, so the empty string, the zero count and
  // the reversed rows each have to leave video memory alone.
  const uint64_t before = h.video().generation();
  screen.WriteAttrString(1, 1, 0x1F, "");
  screen.SetAttrRun(1, 1, 0x1F, 0);
  screen.FillAttrRect(1, 5, 80, 4, 1, 1);  // y1 > y2
  EXPECT_EQ(h.video().generation(), before);
}

// One count is given to both functions; the two lengths are what each must return for it.
struct RepeatCase {
  int count;
  size_t repeatLength;
  size_t fillLength;
};

// Above 80, RepeatChar falls back to a single character instead of stopping at 80: 80 gives 80,
// but 81 and 200 give 1. FillString returns the full count up to the 255 tested here.
TEST(ScreenLayerStrings, RepeatCharCutsAbove80FillStringDoesNot) {
  for (const RepeatCase& c : std::vector<RepeatCase>{
           {0, 0, 0}, {1, 1, 1}, {80, 80, 80}, {81, 1, 81}, {200, 1, 200}, {255, 1, 255}}) {
    EXPECT_EQ(ScreenLayer::RepeatChar(c.count, '-'), std::string(c.repeatLength, '-')) << c.count;
    EXPECT_EQ(ScreenLayer::FillString('=', c.count), std::string(c.fillLength, '=')) << c.count;
  }
}

TEST(ScreenLayerStrings, MakeAttr) {
  // The background is the second argument and is multiplied by 16: 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(ScreenLayer::MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(ScreenLayer::MakeAttr(0, 7), 0x70);
  // A background above 7 is kept whole and sets the top bit: 12 * 16 + 14 = 0xCE.
  EXPECT_EQ(ScreenLayer::MakeAttr(14, 12), 0xCE);
}

TEST_F(ScreenLayerTest, ClearRectStopsAtColumn80) {
  screen.FillBox(1, 2, 80, 3, 7, 0, 'x');
  // Columns 70 to 85 are asked for and 70 to 80 cleared, which is 11 cells. Unlike the text and
  // attribute runs, a rectangle does not wrap, so the five columns too many are dropped.
  screen.ClearRect(70, 2, 85, 2, 15, 1);
  EXPECT_EQ(Text(69, 2, 12), "x" + std::string(11, ' '));
  EXPECT_EQ(h.AttrAt(80, 2), 0x1F);
  EXPECT_EQ(Text(1, 3, 5), "xxxxx");  // nothing ran into the next row
  EXPECT_EQ(h.AttrAt(1, 3), 0x07);
}

TEST_F(ScreenLayerTest, FillBoxColoursThenFills) {
  // Both corners belong to the box, so it covers columns 3 to 5 on rows 2 to 4. The text is read
  // from column 2 to take in one untouched cell on either side.
  screen.FillBox(3, 2, 5, 4, 14, 4, '#');
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(Text(2, row, 5), " ### ");
    EXPECT_EQ(h.AttrAt(3, row), 0x4E);
    EXPECT_EQ(h.AttrAt(6, row), 0x07);
  }
}

TEST_F(ScreenLayerTest, WriteCentred) {
  // The field from 10 to 70 is 61 columns wide, and (61 - 5) div 2 = 28 puts the text at column
  // 38.
  screen.WriteCentred(10, 70, 5, 15, 0, "abcde");
  EXPECT_EQ(Text(38, 5, 5), "abcde");
  // A text as wide as the field gets offset 0: it starts on column 10 and leaves column 9 blank.
  screen.WriteCentred(10, 70, 6, 15, 0, std::string(61, 'y'));
  EXPECT_EQ(h.CharAt(9, 6), ' ');
  EXPECT_EQ(h.CharAt(10, 6), 'y');
  screen.WriteCentred(1, 80, 7, 15, 0, std::string(100, 'z'));  // cut to 80: stays on its row
  EXPECT_EQ(h.CharAt(80, 7), 'z');
  EXPECT_EQ(h.CharAt(1, 8), ' ');
  screen.WriteCentred(1, 4, 8, 15, 0, "ab");  // (4 - 2) div 2 = 1
  EXPECT_EQ(Text(1, 8, 4), " ab ");
}

// The two blanks inside middle stand for the interior. The test puts dots in their place, because
// a frame leaves the interior as it was.
struct FrameCase {
  uint16_t style;
  std::string top, middle, bottom;  // a 4 x 3 frame at (2, 2)
};

// Styles 1 to 4 choose line-drawing sets and 0 draws blanks that still take the colour. For the
// two larger styles the low byte is itself the character for all sides and corners: 7 gives 0x07,
// and 0x12B gives 0x2B, a plus sign.
TEST_F(ScreenLayerTest, FrameStyles) {
  const std::vector<FrameCase> cases = {
      {0, "    ", "    ", "    "},
      {1, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"},
      {7, "\x07\x07\x07\x07", "\x07  \x07", "\x07\x07\x07\x07"},
      {0x12B, "++++", "+  +", "++++"},
  };
  for (const FrameCase& c : cases) {
    // Dots are laid down again for each case, so that nothing from the previous style can pass for
    // part of this frame.
    screen.FillBox(1, 1, 10, 5, 7, 0, '.');
    screen.DrawFrame(2, 2, 5, 4, 14, 1, c.style);
    EXPECT_EQ(Text(2, 2, 4), c.top) << c.style;
    EXPECT_EQ(Text(2, 3, 4), c.middle.substr(0, 1) + ".." + c.middle.substr(3)) << c.style;
    EXPECT_EQ(Text(2, 4, 4), c.bottom) << c.style;
    EXPECT_EQ(h.AttrAt(2, 2), 0x1E);
    EXPECT_EQ(h.AttrAt(3, 3), 0x07);  // the inside is not touched
    EXPECT_EQ(h.AttrAt(5, 4), 0x1E);
  }
}

TEST_F(ScreenLayerTest, TwoColumnFrameHasNoHorizontalRun) {
  screen.FillBox(1, 1, 10, 5, 7, 0, '.');
  // Columns 3 and 4 are both corners, so the horizontal run between them has length 0 and must not
  // spill onto the dots at columns 2 and 5.
  screen.DrawFrame(3, 2, 4, 4, 7, 0, 1);
  EXPECT_EQ(Text(2, 2, 4), ".\xDA\xBF.");
  EXPECT_EQ(Text(2, 3, 4), ".\xB3\xB3.");
  EXPECT_EQ(Text(2, 4, 4), ".\xC0\xD9.");
}

TEST_F(ScreenLayerTest, PanelFrameStandsOneColumnInside) {
  screen.FillBox(1, 1, 80, 25, 7, 0, '.');
  // The panel covers columns 8 to 72, but its frame runs from 9 to 71. The inset is horizontal
  // only: the frame's top and bottom lie on the panel's own first and last rows, 6 and 20.
  screen.DrawPanel(8, 6, 72, 20, 15, 1, 1);
  for (int row = 6; row <= 20; ++row) {
    EXPECT_EQ(h.CharAt(8, row), ' ') << row;
    EXPECT_EQ(h.CharAt(72, row), ' ') << row;
    EXPECT_EQ(h.AttrAt(8, row), 0x1F);
    EXPECT_EQ(h.CharAt(7, row), '.');
    EXPECT_EQ(h.CharAt(73, row), '.');
  }
  EXPECT_EQ(h.CharAt(9, 6), 0xDA);
  EXPECT_EQ(h.CharAt(71, 6), 0xBF);
  EXPECT_EQ(h.CharAt(9, 20), 0xC0);
  EXPECT_EQ(h.CharAt(71, 20), 0xD9);
  EXPECT_EQ(h.CharAt(40, 20), 0xC4);
  EXPECT_EQ(h.CharAt(9, 13), 0xB3);
  // The dots inside are gone, so DrawPanel clears its area, whereas DrawFrame leaves it.
  EXPECT_EQ(h.CharAt(40, 13), ' ');
  EXPECT_EQ(h.CharAt(40, 5), '.');
  EXPECT_EQ(h.CharAt(40, 21), '.');
}

TEST_F(ScreenLayerTest, SaveRectLayoutAndRestore) {
  screen.WriteAttrString(3, 2, 0x12, "ab");
  screen.WriteAttrString(3, 3, 0x34, "cd");
  std::vector<uint8_t> buffer;
  // The buffer holds the rows one after another, with character then attribute for each cell: 2 x
  // 2 cells make 8 bytes.
  screen.SaveRect(3, 2, 4, 3, buffer);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{'a', 0x12, 'b', 0x12, 'c', 0x34, 'd', 0x34}));
  screen.ClearRect(1, 1, 80, 25, 7, 0);
  // The buffer carries no position, so it can be put back elsewhere as long as the rectangle has
  // the same width and height.
  screen.RestoreRect(10, 10, 11, 11, buffer);
  EXPECT_EQ(Text(10, 10, 2), "ab");
  EXPECT_EQ(Text(10, 11, 2), "cd");
  EXPECT_EQ(h.AttrAt(11, 11), 0x34);
  EXPECT_EQ(screen.ReadCell(10, 11), std::make_pair(uint8_t{'c'}, uint8_t{0x34}));
  EXPECT_EQ(screen.ReadCharAt(11, 10), 'b');
}

TEST_F(ScreenLayerTest, PopupsRestoreEveryCellAndTheCursor) {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Both values wrap to a byte, for example 80 * 25 = 2000 is stored as 208. Neighbours in a
      // row or column get different characters, so a restore shifted by one cell would show.
      h.video().Put(VideoMemory::IndexOf(col, row), static_cast<uint8_t>(col + row),
                    static_cast<uint8_t>(col * row));
    }
  }
  // Character and attribute of all 2000 cells, 4000 bytes, are kept for the comparison at the end.
  const std::vector<uint8_t> original = [&] {
    std::vector<uint8_t> all;
    screen.SaveRect(1, 1, 80, 25, all);
    return all;
  }();
  // This position and shape belong to the screen below the first popup, and come back when that
  // popup closes.
  screen.PlaceCursor(33, 7);
  screen.SetCursorShape(6, 7);
  screen.OpenPopup(8, 6, 72, 20, 15, 1, 1);
  EXPECT_EQ(screen.popupDepth(), 1);
  // The cursor is moved and hidden while the first popup is on top, so the second popup has a
  // different state to bring back.
  screen.PlaceCursor(2, 2);
  screen.CursorOff();
  screen.OpenPopup(20, 10, 30, 12, 0, 7, 2);
  // These changes are made inside the second popup and are lost when it closes.
  screen.PlaceCursor(60, 24);
  screen.SetCursorShape(0, 13);
  // Popups close in reverse order of opening. This one brings back the hidden cursor at (2, 2),
  // not the first state at (33, 7).
  screen.ClosePopup();
  EXPECT_EQ(h.cursorColumn(), 2);
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_FALSE(h.cursorVisible());
  EXPECT_EQ(h.CharAt(9, 6), 0xDA);  // the first popup shows again
  screen.ClosePopup();
  EXPECT_EQ(screen.popupDepth(), 0);
  std::vector<uint8_t> after;
  screen.SaveRect(1, 1, 80, 25, after);
  EXPECT_EQ(after, original);
  EXPECT_EQ(h.cursorColumn(), 33);
  EXPECT_EQ(h.cursorRow(), 7);
  EXPECT_EQ(h.pc().cursorStart(), 6);
  EXPECT_EQ(h.pc().cursorEnd(), 7);

  h.pc().ClearRecords();
  const uint64_t generation = h.video().generation();
  screen.ClosePopup();  // none open: nothing happens
  EXPECT_EQ(h.video().generation(), generation);
  EXPECT_TRUE(h.pc().biosCalls().empty());
}

TEST_F(ScreenLayerTest, PopupLeftOpenIsFreedWithTheLayer) {
  // This layer is separate from the fixture's so that it can be destroyed with its popup still
  // open, while the host lives on.
  auto layer = std::make_unique<ScreenLayer>(h.host());
  layer->InitScreenLayer();
  layer->OpenPopup(1, 1, 10, 10, 7, 0, 1);
  layer.reset();  // the sanitizer build reports a leak if a record is not owned
  SUCCEED();
}

TEST_F(ScreenLayerTest, CursorFunctionsThroughTheVideoBios) {
  screen.PlaceCursor(12, 9);
  // This is a reference to the host's own list, so after ClearRecords it shows the new calls
  // without being fetched again.
  const auto& calls = h.pc().biosCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The video mode is asked for before the cursor function itself; that BIOS call also reports the
  // active page.
  EXPECT_EQ(calls[0].in.ax, 0x0F00);
  EXPECT_EQ(calls[1].in.ah(), 0x02);
  // DH holds the row and DL the column, both from 0: row 9 becomes 0x08 and column 12 becomes
  // 0x0B.
  EXPECT_EQ(calls[1].in.dx, 0x080B);
  EXPECT_EQ(screen.CursorColumn(), 12);
  EXPECT_EQ(screen.CursorRow(), 9);

  h.pc().ClearRecords();
  const CursorState cursor = screen.ReadCursor();
  EXPECT_EQ(cursor.column, 12);
  EXPECT_EQ(cursor.row, 9);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].in.ax, 0x0F00);
  EXPECT_EQ(calls[1].in.ah(), 0x03);

  screen.CursorOn();
  EXPECT_EQ(h.pc().cursorStart(), 6);
  EXPECT_EQ(h.pc().cursorEnd(), 7);
  screen.CursorOff();
  EXPECT_EQ(h.pc().cursorStart(), 14);
  EXPECT_EQ(h.pc().cursorEnd(), 0);
  // CH is the start line and CL the end line. Start 14 lies below end 0, and this is the shape
  // that hides the cursor.
  EXPECT_EQ(calls.back().in.cx, 0x0E00);
}

TEST_F(ScreenLayerTest, GotoCellCountsFromTheConsoleWindow) {
  // The window begins on screen row 2. The host reports screen rows, while the layer's CursorRow
  // counts from the window's top, so the two differ by one here.
  h.console().SetWindow(1, 2, 80, 24);
  screen.GotoCell(5, 1);
  EXPECT_EQ(h.cursorRow(), 2);
  EXPECT_EQ(screen.CursorRow(), 1);
  // Rows 2 to 24 make 23 window rows, so row 24 would be screen row 25.
  screen.GotoCell(5, 24);  // outside the window: ignored
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 5);
}

struct AdapterCase {
  Adapter adapter;
  const char* name;
  bool colour;
  bool snow;
  bool mono;
  uint8_t cursorStart;
  bool consoleSnow;      // none of the three probes answers
  size_t probesAtStart;  // probe calls InitScreenLayer makes after its video mode call  friend
                         // std::ostream& operator<<(std::ostream& os, const AdapterCase& c) {
                         // return os << c.name; }
};

class AdapterTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterTest, DetectionAndConsoleFlags) {
  const AdapterCase& c = GetParam();
  HeadlessHost h(WithAdapter(c.adapter));
  // The console flag starts as the opposite of what is expected, so the test fails if
  // InitConsoleFlags leaves it unset in either direction.
  h.console().checkSnow = !c.consoleSnow;
  ScreenLayer screen(h.host());
  screen.InitScreenLayer();
  EXPECT_EQ(screen.IsColourAdapter(), c.colour);
  EXPECT_EQ(screen.videoSegment(), c.colour ? 0xB800 : 0xB000);
  EXPECT_EQ(screen.snowCheck(), c.snow);
  EXPECT_EQ(screen.cursorOnStart(), c.cursorStart);
  // The 1 is the video mode call. The probes then stop at the first answer: VGA answers the first
  // and EGA the third, CGA goes through all three without one, and monochrome needs none.
  EXPECT_EQ(h.pc().biosCalls().size(), 1 + c.probesAtStart);

  h.pc().ClearRecords();
  screen.InitConsoleFlags();
  EXPECT_EQ(screen.monoDisplay, c.mono);
  // This differs from snowCheck on the monochrome adapter: the layer waits on CGA alone, while the
  // console flag is set whenever no probe answers.
  EXPECT_EQ(h.console().checkSnow, c.consoleSnow);
  // The video mode, then all three probes in order, whatever the adapter.
  const auto& calls = h.pc().biosCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].in.ax, 0x0F00);
  EXPECT_EQ(calls[1].in.ax, 0x1C00);
  EXPECT_EQ(calls[1].in.cx, 0x0007);
  EXPECT_EQ(calls[2].in.ax, 0x1200);
  EXPECT_EQ(calls[2].in.bl(), 0x32);
  EXPECT_EQ(calls[3].in.ah(), 0x12);
  EXPECT_EQ(calls[3].in.bl(), 0x10);
  EXPECT_EQ(calls[3].in.cx, 0xFFFF);

  screen.CursorOn();
  EXPECT_EQ(h.pc().cursorStart(), c.cursorStart);
  // The cursor covers the last two lines of the character cell, 12 to 13 on monochrome and 6 to 7
  // elsewhere.
  EXPECT_EQ(h.pc().cursorEnd(), c.mono ? 13 : 7);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, AdapterTest,
    ::testing::Values(AdapterCase{Adapter::kMonochrome, "Mono", false, false, true, 12, true, 0},
                      AdapterCase{Adapter::kCga, "Cga", true, true, false, 6, true, 3},
                      AdapterCase{Adapter::kEga, "Ega", true, false, false, 6, false, 3},
                      AdapterCase{Adapter::kVga, "Vga", true, false, false, 6, false, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// ports and bios count the port writes and BIOS calls expected from one switching call. Both are 0
// where the class has no switch.
struct SwitchCase {
  Adapter adapter;
  uint8_t adapterClass;
  const char* name;
  size_t ports, bios;
  friend std::ostream& operator<<(std::ostream& os, const SwitchCase& c) { return os << c.name; }
};

class DisplaySwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DisplaySwitchTest, BrightBackgroundAndBlinking) {
  const SwitchCase& c = GetParam();
  HeadlessHost h(WithAdapter(c.adapter));
  ScreenLayer screen(h.host());
  screen.InitScreenLayer();
  h.pc().ClearRecords();
  // The class passed in decides what is done, not the adapter found at start-up: the VGA case with
  // class 0 must do nothing.
  screen.EnableBrightBackground(c.adapterClass);
  EXPECT_EQ(h.pc().brightBackground(), c.ports + c.bios > 0);
  screen.EnableBrightBackground(c.adapterClass);  // again: no further effect
  EXPECT_EQ(h.pc().brightBackground(), c.ports + c.bios > 0);
  screen.RestoreBlinking(c.adapterClass);
  EXPECT_FALSE(h.pc().brightBackground());
  const auto& ports = h.pc().portWrites();
  const auto& bios = h.pc().biosCalls();
  // The repeated enable is sent to the hardware again, so two enables and one restore make three.
  ASSERT_EQ(ports.size(), 3 * c.ports);
  ASSERT_EQ(bios.size(), 3 * c.bios);
  if (c.ports) {
    // Port 0x3D8 is the CGA mode control register, where bit 5 turns blinking on: 0x09 has it
    // clear and 0x29 has it set.
    EXPECT_EQ(ports[0].port, 0x3D8);
    EXPECT_EQ(ports[0].value, 0x09);
    EXPECT_EQ(ports[2].value, 0x29);
  }
  if (c.bios) {
    // BIOS function 0x1003 takes BL 0 for bright backgrounds and BL 1 for blinking.
    EXPECT_EQ(bios[0].in.ax, 0x1003);
    EXPECT_EQ(bios[0].in.bl(), 0x00);
    EXPECT_EQ(bios[2].in.bl(), 0x01);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, DisplaySwitchTest,
                         ::testing::Values(SwitchCase{Adapter::kMonochrome, 1, "Mono", 0, 0},
                                           SwitchCase{Adapter::kCga, 2, "Cga", 1, 0},
                                           SwitchCase{Adapter::kEga, 3, "Ega", 0, 1},
                                           SwitchCase{Adapter::kVga, 3, "Vga", 0, 1},
                                           SwitchCase{Adapter::kVga, 0, "UnknownClass", 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ScreenLayerSnow, CgaWaitsForRetraceOnEveryCell) {
  HeadlessHost cga(WithAdapter(Adapter::kCga));
  ScreenLayer screen(cga.host());
  screen.InitScreenLayer();
  ASSERT_TRUE(screen.snowCheck());
  screen.WriteAttrString(1, 1, 0x1F, "abc");
  std::vector<uint8_t> buffer;
  screen.SaveRect(1, 1, 3, 1, buffer);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{'a', 0x1F, 'b', 0x1F, 'c', 0x1F}));
  EXPECT_EQ(cga.CharAt(3, 1), 'c');
  // Waiting for retrace reads the status port and writes to none.
  EXPECT_TRUE(cga.pc().portWrites().empty());
  // At least one status read for each of the three writes and the three saved cells.
  EXPECT_GE(cga.pc().statusReads(), 6);
}

TEST(ScreenLayerSnow, NoRetraceWaitOffTheCga) {
  for (Adapter adapter : {Adapter::kMonochrome, Adapter::kEga, Adapter::kVga}) {
    HeadlessHost h(WithAdapter(adapter));
    ScreenLayer screen(h.host());
    screen.InitScreenLayer();
    screen.InitConsoleFlags();
    // A full screen of 2000 cells and a panel are written, and not one status read may result.
    screen.FillBox(1, 1, 80, 25, 7, 0, ' ');
    screen.DrawPanel(8, 6, 72, 20, 15, 1, 1);
    EXPECT_EQ(h.pc().statusReads(), 0);
  }
}

}  // namespace
}  // namespace reader
