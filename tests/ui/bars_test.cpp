/*
 * Checks what the reader draws around and inside its text window, cell by cell on the headless
 * screen. Most tests run the program until the key script is used up and then read the screen.
 * Others change the state after the run, or set up the screen layer without one, and call a
 * drawing function directly. On a 25-row screen the top bar is row 1, the text rows 2 to 24 and
 * the bottom bar row 25.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"
#include "ui/menu_entries.h"
#include "ui/text_window.h"

namespace reader::test {
namespace {

// The bottom bar around a status field, for the output field of each outputRights value.
std::string BottomBar(const std::string& status, const std::string& outputField) {
  // The pieces add up to the 80 columns: 3 + 10 for the status, 40 for the keys, 19 for the output
  // field and 8 for the end. The longest output field is exactly 19 characters; a longer one would
  // make the subtraction wrap.
  std::string bar = " L:" + status + " \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, ";
  bar += outputField + std::string(19 - outputField.size(), ' ');
  return bar + " <Q>uit ";
}

struct StatusCase {
  int lines;
  int rows;
  int topLine;
  const char* field;  // columns 4 to 13 of the bottom row
};

class StatusFieldTest : public ::testing::TestWithParam<StatusCase> {};

// The run draws a full screen first; topLine and topIndex, which is one less, are then moved
// together and only the status is drawn again.
TEST_P(StatusFieldTest, ShowsLastLineOnScreenAndItsRoundedPercentage) {
  const StatusCase& c = GetParam();
  TestReader t(NumberedLines(c.lines), TestReader::Options{.rows = c.rows});
  t.Run();
  t.state().topLine = static_cast<uint16_t>(c.topLine);
  t.state().topIndex = static_cast<uint16_t>(c.topLine - 1);
  DrawStatus(t.reader());
  EXPECT_EQ(t.Text(4, c.rows, 10), c.field);
  EXPECT_TRUE(t.AttrRun(4, 13, c.rows, t.state().barAttr));
}

// The last line shown is topLine + rows - 3, but not beyond the last line of the volume: 40 + 25 -
// 3 = 62, and 62 of 496 is 12.5 percent.
INSTANTIATE_TEST_SUITE_P(
    Volumes, StatusFieldTest,
    ::testing::Values(StatusCase{1854, 25, 1, "   23   1%"},   // 1.24
                      StatusCase{496, 25, 474, "  496 100%"},  // last page
                      StatusCase{496, 25, 40, "   62  13%"},   // 12.5 rounds up
                      StatusCase{10, 25, 1, "   10 100%"},     // shorter than the window
                      StatusCase{1000, 43, 1, "   41   4%"},   // 4.1
                      StatusCase{1000, 50, 1, "   48   5%"},   // 4.8
                      StatusCase{1000, 25, 3, "   25   3%"}    // 2.5, half away from zero
                      ));

TEST(ReaderScreenTest, VolumeShorterThanTheWindowLeavesTheRestBlank) {
  TestReader t(NumberedLines(10));
  t.Run();
  EXPECT_EQ(t.Text(1, 2, 7), "Line 1 ");
  EXPECT_EQ(t.Text(1, 11, 8), "Line 10 ");
  // Ten lines take rows 2 to 11. The attributes are tested too, since a blank cell can still have
  // the wrong colour.
  for (int row = 12; row <= 24; ++row) {
    EXPECT_EQ(t.Row(row), std::string(80, ' ')) << "row " << row;
    EXPECT_TRUE(t.AttrRun(1, 80, row, t.state().textAttr)) << "row " << row;
  }
}

TEST(ReaderScreenTest, TopBarWithoutSections) {
  TestReader t("@title Short Title\n" + NumberedLines(30));
  t.Run();
  EXPECT_EQ(t.Row(1), "Short Title" + std::string(53, ' ') + "         <I>nfo ");
  EXPECT_TRUE(t.AttrRun(1, 80, 1, t.state().barAttr));
}

TEST(ReaderScreenTest, OneSectionShowsMenuPieceAndItsEntryEvenBeforeItStarts) {
  TestReader t("@title Book\nfront 1\nfront 2\n@section Chapter One\n" + NumberedLines(40));
  t.Run();
  ASSERT_EQ(t.state().topLine, 1);
  const std::string field = "\x15-Chapter One";  // 14 characters, centred in 23..64
  std::string expected = "Book" + std::string(60, ' ') + " <I>nfo, <M>enu ";
  expected.replace(23 - 1 + (42 - 14) / 2, field.size(), field);
  EXPECT_EQ(t.Row(1), expected);
  EXPECT_TRUE(t.AttrRun(1, 80, 1, t.state().barAttr));
}

TEST(ReaderScreenTest, SectionFieldPlacement) {
  const std::string entry40(40, 'E');
  TestReader wide("@section " + entry40 + "\n" + NumberedLines(30));
  wide.Run();
  EXPECT_EQ(wide.Text(23, 1, 42), "\x15-" + entry40);

  TestReader narrow("@section Ten chars.\n" + NumberedLines(30));
  narrow.Run();
  // 12 characters leave (42 - 12) div 2 = 15 blanks, so the field starts at 23 + 15 = 38.
  EXPECT_EQ(narrow.Text(38, 1, 12), "\x15-Ten chars.");
  EXPECT_EQ(narrow.Text(23, 1, 15), std::string(15, ' '));
}

// The section of topLine decides the field; the entries are padded to one width at start-up.
TEST(ReaderScreenTest, SectionFieldFollowsTheTopLine) {
  std::string manuscript = NumberedLines(2);
  manuscript += "@section Alpha\n" + NumberedLines(362, "a");        // lines 3 .. 364
  manuscript += "@section Beta Longer\n" + NumberedLines(100, "b");  // 365 .. 464
  manuscript += "@section Gamma\n" + NumberedLines(136, "c");        // 465 .. 600
  TestReader t(manuscript);
  Reader& r = t.reader();
  // The program is not run here, so the test sets up the screen, the line count and the padded
  // entries itself.
  r.screen.InitScreenLayer();
  t.state().lineCount = t.header().lineCount();
  ASSERT_EQ(t.state().lineCount, 600);
  PadMenuEntries(r);
  EXPECT_EQ(t.state().menuWidth, 11);

  const struct {
    uint16_t topLine;
    std::string entry;
  } cases[] = {{1, "Alpha      "},   {3, "Alpha      "},   {364, "Alpha      "},
               {365, "Beta Longer"}, {464, "Beta Longer"}, {465, "Gamma      "},
               {600, "Gamma      "}};
  for (const auto& c : cases) {
    t.state().topLine = c.topLine;
    t.state().topIndex = static_cast<uint16_t>(c.topLine - 1);
    DrawStatus(r);
    EXPECT_EQ(t.Text(37, 1, 13), "\x15-" + c.entry) << "topLine " << c.topLine;
  }
}

TEST(ReaderScreenTest, BottomBarForEveryOutputRight) {
  const struct {
    const char* directive;
    uint8_t rights;
    std::string field;
  } cases[] = {{"none", 0, ""},
               {"print", 1, "<P>rint, "},
               {"file", 2, "<T>o file,"},
               {"both", 3, "<P>rint, <T>o file,"}};
  for (const auto& c : cases) {
    TestReader t(std::string("@output ") + c.directive + "\n" + NumberedLines(10));
    t.Run();
    ASSERT_EQ(t.header().outputRights(), c.rights);
    EXPECT_EQ(t.Row(25), BottomBar("   10 100%", c.field)) << c.directive;
    EXPECT_TRUE(t.AttrRun(1, 80, 25, t.state().barAttr)) << c.directive;
  }

  // Any other value offers neither command.
  TestReader t(NumberedLines(10));
  t.header().setOutputRights(4);
  t.Run();
  EXPECT_EQ(t.Row(25), BottomBar("   10 100%", ""));
}

TEST(ReaderScreenTest, TallScreensMoveTheBottomBarAndScrollTheirLastTextRow) {
  for (int rows : {43, 50}) {
    TestReader t(NumberedLines(200), TestReader::Options{.rows = rows});
    t.host.Extended(key::kDown);
    t.Run();
    EXPECT_EQ(t.state().screenRows, rows);
    EXPECT_EQ(t.Text(1, rows, 4), " L: ") << rows;
    EXPECT_EQ(t.Text(1, rows - 1, 8), "Line " + std::to_string(rows - 1) + " ") << rows;
    EXPECT_EQ(t.Text(1, 2, 7), "Line 2 ") << rows;
    EXPECT_TRUE(t.AttrRun(1, 80, rows, t.state().barAttr)) << rows;
  }
}

TEST(ReaderScreenTest, LineScrollsKeepTheBars) {
  TestReader t("@title Scroll\n" + NumberedLines(100));
  t.host.Extended(key::kDown);
  t.host.Extended(key::kDown);
  t.host.Extended(key::kUp);
  t.Run();
  // The keys take the top line from 1 to 2, to 3 and back to 2, so the text has scrolled both
  // ways.
  EXPECT_EQ(t.state().topLine, 2);
  EXPECT_EQ(t.Text(1, 1, 6), "Scroll");
  EXPECT_EQ(t.Text(1, 2, 7), "Line 2 ");
  EXPECT_EQ(t.Text(1, 24, 8), "Line 24 ");
  EXPECT_EQ(t.Row(25), BottomBar("   24  24%", "<P>rint, <T>o file,"));
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(t.Text(1, row, 8), "Line " + std::to_string(row) + std::string(row < 10 ? 2 : 1, ' '))
        << "row " << row;
  }
}

TEST(ReaderScreenTest, WriteCentredTextStartsLongTextAtTheLeftColumn) {
  TestReader t(NumberedLines(30));
  t.reader().screen.InitScreenLayer();
  WriteCentredText(t.reader(), 11, 20, 3, 0x1F, "abcd");  // width 10: (10 - 4) div 2 = 3
  EXPECT_EQ(t.Text(11, 3, 10), "   abcd   ");
  EXPECT_EQ(t.Attr(14, 3), 0x1F);
  WriteCentredText(t.reader(), 11, 20, 4, 0x1F, "abc");  // (10 - 3) div 2 = 3
  EXPECT_EQ(t.Text(14, 4, 3), "abc");
  WriteCentredText(t.reader(), 11, 20, 5, 0x1F, "0123456789AB");  // never cut
  EXPECT_EQ(t.Text(11, 5, 12), "0123456789AB");
}

}  // namespace
}  // namespace reader::test

namespace reader::test {
namespace {

TEST(ReaderScreenTest, WriteAtCursorMovesBehindTheTextButNotPastColumn80) {
  TestReader t(NumberedLines(30));
  Reader& r = t.reader();
  r.screen.InitScreenLayer();
  r.host.console.consoleAttr = 0x1F;
  r.screen.GotoCell(10, 3);
  WriteAtCursor(r, "abc");
  EXPECT_EQ(t.Text(10, 3, 3), "abc");
  EXPECT_TRUE(t.AttrRun(10, 12, 3, 0x1F));
  EXPECT_EQ(t.host.cursorColumn(), 13);
  EXPECT_EQ(t.host.cursorRow(), 3);

  r.screen.GotoCell(75, 4);
  // Six characters from column 75 end in 80; the next cell would be 81, outside the row.
  WriteAtCursor(r, "uvwxyz");  // ends in column 80: the cursor stays
  EXPECT_EQ(t.Text(75, 4, 6), "uvwxyz");
  EXPECT_EQ(t.host.cursorColumn(), 75);
  EXPECT_EQ(t.host.cursorRow(), 4);
}

TEST(ReaderScreenTest, ClearBottomRowBlanksItInTextAttr) {
  TestReader t("@scheme 12\n" + NumberedLines(30));
  t.Run();
  // The run has drawn the bottom bar, so there is something to erase.
  ClearBottomRow(t.reader());
  EXPECT_EQ(t.Row(25), std::string(80, ' '));
  EXPECT_TRUE(t.AttrRun(1, 80, 25, 0x1F));
}

}  // namespace
}  // namespace reader::test
