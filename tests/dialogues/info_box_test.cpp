/*
 * Checks the information box: its frame and centred lines, its colours on both kinds of adapter,
 * and the return of the screen once a key closes it. Each fixture builds a volume from @info lines
 * followed by numbered text. Tests of the open box queue no key, so ScriptExhausted leaves it
 * standing on the screen. The frame covers columns 9 to 71 and rows 6 to 20, and information line
 * i is written on row 7 + i.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dialogues/dialogue_fixture.h"
#include "tests/support/keys.h"
#include "ui/info_box.h"

namespace reader::test {
namespace {

// One even and one odd length, to pin how centring rounds in the 61 columns inside the frame: (61
// - 40) div 2 = 10 puts the first in column 20, (61 - 31) div 2 = 15 the second in column 25.
const std::string kForty(40, 'F');
const std::string kThirtyOne(31, 'T');

std::string InfoManuscript() {
  std::string m;
  const std::vector<std::string> lines = {"First", kForty,    "",       kThirtyOne, "Fifth",
                                          "Sixth", "Seventh", "Eighth", "Ninth"};
  for (const std::string& line : lines) m += line.empty() ? "@info\n" : "@info " + line + "\n";
  return m + NumberedLines(100);
}

class InfoBoxTest : public DialogueTest {
 protected:
  InfoBoxTest() : DialogueTest(InfoManuscript()) {}
};

TEST_F(InfoBoxTest, CentresNineLinesInAFramedBox) {
  ASSERT_FALSE(Finishes([&] { ShowInfoBox(r()); }));
  // 218, 191, 192 and 217 are the single-line corners of code page 437. The box also owns a blank
  // column on either side of the frame, 8 and 72, which has its colour.
  EXPECT_EQ(t.host.CharAt(9, 6), 218);
  EXPECT_EQ(t.host.CharAt(71, 6), 191);
  EXPECT_EQ(t.host.CharAt(9, 20), 192);
  EXPECT_EQ(t.host.CharAt(71, 20), 217);
  for (int row = 6; row <= 20; ++row) {
    EXPECT_EQ(t.host.CharAt(8, row), ' ') << row;
    EXPECT_EQ(t.host.CharAt(72, row), ' ') << row;
    EXPECT_TRUE(t.AttrRun(8, 72, row, 0x1F)) << row;
  }
  EXPECT_EQ(t.Text(10, 8, 61).find("First"), 28u);  // (61 - 5) div 2
  EXPECT_EQ(t.Text(20, 9, 40), kForty);
  EXPECT_EQ(t.host.CharAt(19, 9), ' ');
  EXPECT_EQ(t.Text(10, 10, 61), std::string(61, ' '));  // the empty line
  EXPECT_EQ(t.Text(25, 11, 31), kThirtyOne);
  EXPECT_EQ(t.host.CharAt(24, 11), ' ');
  EXPECT_NE(t.Text(10, 16, 61).find("Ninth"), std::string::npos);
  EXPECT_EQ(t.Text(10, 17, 61), std::string(61, ' '));
}

TEST_F(InfoBoxTest, AnyKeyClosesItAndTheScreenComesBack) {
  // A screen of distinct cells, so that any cell put back wrongly shows.
  for (int row = 1; row <= rows(); ++row) {
    std::string text;
    // Neighbouring cells differ in character, and a step down one row shifts the pattern by seven.
    // The attribute differs between neighbouring rows: row 6 gives 99 (0x63), and row 16 wraps
    // round to 3.
    for (int col = 1; col <= 80; ++col) text += static_cast<char>('!' + (row * 7 + col) % 90);
    r().screen.WriteAttrString(1, row, static_cast<uint8_t>(row * 16 + 3), text);
  }
  r().screen.GotoCell(33, 12);
  r().screen.CursorOn();
  std::vector<std::string> before;
  std::vector<std::vector<uint8_t>> attrs;
  for (int row = 1; row <= rows(); ++row) {
    before.push_back(t.Row(row));
    std::vector<uint8_t> a;
    for (int col = 1; col <= 80; ++col) a.push_back(t.Attr(col, row));
    attrs.push_back(a);
  }

  t.host.Extended(key::kF1);  // an extended key is read whole
  t.host.Key('x');
  ASSERT_TRUE(Finishes([&] { ShowInfoBox(r()); }));
  // F1 alone closes the box, and x stays queued. Had only half of the extended key been read, its
  // scan code would be left over as a further key.
  EXPECT_EQ(t.host.pendingKeys(), 1u);
  for (int row = 1; row <= rows(); ++row) {
    EXPECT_EQ(t.Row(row), before[row - 1]) << "row " << row;
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(t.Attr(col, row), attrs[row - 1][col - 1]) << col << "," << row;
  }
  EXPECT_EQ(t.host.cursorColumn(), 33);
  EXPECT_EQ(t.host.cursorRow(), 12);
  EXPECT_TRUE(t.host.cursorVisible());
  EXPECT_EQ(r().host.console.consoleAttr, t.state().textAttr);
  // The saved screen has been taken off the stack again.
  EXPECT_EQ(r().screen.popupDepth(), 0);
}

class MonochromeInfoBoxTest : public DialogueTest {
 protected:
  MonochromeInfoBoxTest()
      : DialogueTest("@info Mono\n" + NumberedLines(10),
                     TestReader::Options().WithAdapter(Adapter::kMonochrome)) {}
};

TEST_F(MonochromeInfoBoxTest, IsLightGreyOnBlack) {
  ASSERT_FALSE(Finishes([&] { ShowInfoBox(r()); }));
  for (int row = 6; row <= 20; ++row) EXPECT_TRUE(t.AttrRun(8, 72, row, 0x07)) << row;
  EXPECT_NE(t.Row(8).find("Mono"), std::string::npos);
}

using EmptyInfoBoxTest = DialogueTest;

TEST_F(EmptyInfoBoxTest, VolumeWithoutInfoLinesGivesAnEmptyBox) {
  ASSERT_FALSE(Finishes([&] { ShowInfoBox(r()); }));
  EXPECT_EQ(t.host.CharAt(9, 6), 218);
  for (int row = 7; row <= 19; ++row) EXPECT_EQ(t.Text(10, row, 61), std::string(61, ' '));
  // The call above was broken off with its box still open; this second one shows that a key also
  // ends a box without lines.
  t.host.Key(' ');
  EXPECT_TRUE(Finishes([&] { ShowInfoBox(r()); }));
}

// A damaged image whose information line count is above ten: the box shows the ten lines that
// the record has room for, and nothing past the record is read (the image ends soon after it).
TEST(DamagedInfoBoxTest, ACountAboveTenShowsTheTenLinesTheRecordHolds) {
  std::string manuscript;
  for (int i = 1; i <= 10; ++i) manuscript += "@info Info " + std::to_string(i) + "\n";
  manuscript += NumberedLines(5);
  for (const int count : {11, 12, 255}) {
    // Built anew for each count, since the image is moved into the reader below. Only the count
    // byte is changed; the ten lines stay intact.
    std::vector<uint8_t> image = MakeVolume(manuscript);
    image[header_layout::kInfoLineCount] = static_cast<uint8_t>(count);
    TestReader t(std::move(image), TestReader::Options{});
    ASSERT_TRUE(t.Run().scriptExhausted) << count;
    std::vector<std::string> below;  // the rows under the box
    for (int row = 21; row <= t.state().screenRows; ++row) below.push_back(t.Row(row));
    EXPECT_THROW(ShowInfoBox(t.reader()), ScriptExhausted) << count;
    for (int i = 1; i <= 10; ++i) {
      // Both lengths centre alike: (61 - 6) div 2 and, for "Info 10", (61 - 7) div 2 are 27.
      EXPECT_EQ(t.Text(10, 7 + i, 61).find("Info " + std::to_string(i)), 27u) << count;
    }
    for (const int row : {18, 19}) {
      EXPECT_EQ(t.Text(10, row, 61), std::string(61, ' ')) << count << " row " << row;
    }
    EXPECT_EQ(t.host.CharAt(9, 20), 192) << count;
    for (int row = 21; row <= t.state().screenRows; ++row) {
      EXPECT_EQ(t.Row(row), below[static_cast<size_t>(row - 21)]) << count << " row " << row;
    }
  }
}

}  // namespace
}  // namespace reader::test
