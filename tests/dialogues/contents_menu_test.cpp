/*
 * Runs the whole reader on a small manuscript with scripted keys, then checks the screen and the
 * reader's state. Keys have to be queued before Run, which plays them until none are left;
 * scriptExhausted tells that the reader was still waiting for more. With two or more sections the
 * menu opens at start-up, so the first keys go to it. The selection outlives the menu, which is
 * what the reopening tests rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"
#include "ui/contents_menu.h"

namespace reader::test {
namespace {

constexpr int kLinesPerSection = 30;
// The prompt has 32 characters, so 18 + 32 = 50 is the column of the first typed letter.
constexpr int kPromptEnd = 50;  // "Use arrow keys or type letters: " from column 18

// A volume whose sections have the given menu entries, each 30 lines long (section k starts at
// line 30 (k - 1) + 1), with two title lines.
std::string SectionedManuscript(const std::vector<std::string>& entries,
                                std::string_view extra = "") {
  std::string m = "@titleline The First Title\n@titleline Second\n";
  m += extra;
  // The counter runs on from section to section, so the text of a line tells its number in the
  // whole volume.
  int line = 1;
  for (const std::string& entry : entries) {
    m += "@section " + entry + "\n";
    for (int i = 0; i < kLinesPerSection; ++i) m += "Line " + std::to_string(line++) + "\n";
  }
  return m;
}

std::vector<std::string> NumberedEntries(int count, int width) {
  std::vector<std::string> entries;
  for (int k = 1; k <= count; ++k) {
    std::string e = "Entry " + std::to_string(k);
    // Pads with x or cuts, so every entry has exactly the given width and the menu width is known
    // in advance.
    e.resize(static_cast<size_t>(width), 'x');
    entries.push_back(e);
  }
  return entries;
}

const std::vector<std::string> kGreek = {"Alpha", "Beta", "Bravo"};

// Column and row of entry k as the menu lays it out for the reader's header.
struct Where {
  int col, row;
};
// Relies on the menuWidth that the reader holds once the menu has opened, so it is called after
// Run. The place comes from the layout functions themselves; tests with fixed columns and rows
// check the placement.
Where PlaceOf(TestReader& t, int k) {
  const MenuLayout layout = LayOutMenu(t.header().menuEntryCount(), t.state().menuWidth);
  return {MenuEntryColumn(layout, k), MenuEntryRow(layout, k)};
}

// Looks at the first cell of the entry, which is enough to tell the selection bar from the rest.
uint8_t EntryAttr(TestReader& t, int k) {
  const Where w = PlaceOf(t, k);
  return t.Attr(w.col, w.row);
}

TEST(ContentsMenuTest, OpensAtStartUpWithFrameTitlesEntriesAndPrompt) {
  TestReader t(SectionedManuscript(kGreek));
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.host.CharAt(1, 1), 218);
  EXPECT_EQ(t.host.CharAt(80, 25), 217);
  EXPECT_EQ(t.host.CharAt(1, 13), 179);
  // find counts from 0 and screen columns from 1: the title's 15 characters leave (80 - 15) div 2
  // = 32 cells before it, so it starts at column 33.
  EXPECT_EQ(t.Row(1).find("The First Title"), 32u);  // centred over the frame's top edge
  EXPECT_EQ(t.Attr(33, 1), 0x1E);
  EXPECT_EQ(t.Row(2).find("Second"), 37u);
  // Three entries of width 5: one column at 41 - 2 on rows 12 to 14.
  EXPECT_EQ(t.Text(39, 12, 5), "Alpha");
  EXPECT_EQ(t.Text(39, 13, 5), "Beta ");
  EXPECT_EQ(t.Text(39, 14, 5), "Bravo");
  // The first entry is selected when the menu opens, and its bar spans the full menu width of 5.
  EXPECT_TRUE(t.AttrRun(39, 43, 12, 0x30));
  EXPECT_TRUE(t.AttrRun(39, 43, 13, 0x1F));
  EXPECT_EQ(t.Text(18, 24, 32), "Use arrow keys or type letters: ");
  EXPECT_EQ(t.host.cursorColumn(), kPromptEnd);
  EXPECT_EQ(t.host.cursorRow(), 24);
  EXPECT_TRUE(t.host.cursorVisible());
  EXPECT_TRUE(t.AttrRun(2, 79, 20, 0x1F));
}

TEST(ContentsMenuTest, TypedLettersChooseTheBestEntry) {
  struct Case {
    const char* typed;
    int selection;
  };
  // A letter that fits nothing does not clear the selection: "x" leaves entry 1 selected, and the
  // z of "bz" leaves entry 2.
  for (Case c : {Case{"b", 2}, Case{"br", 3}, Case{"bz", 2}, Case{"x", 1}, Case{"BRA", 3}}) {
    // Each case needs a fresh reader, because the typed prefix and the selection carry over from
    // key to key.
    TestReader t(SectionedManuscript(kGreek));
    t.host.Type(c.typed);
    ASSERT_TRUE(t.Run().scriptExhausted);
    EXPECT_EQ(t.state().menuSelection, c.selection) << c.typed;
    EXPECT_EQ(EntryAttr(t, c.selection), 0x30) << c.typed;
    // The other entries must be back in the plain colour, so a bar left behind by an earlier
    // letter is caught.
    for (int k = 1; k <= 3; ++k) {
      if (k != c.selection) {
        EXPECT_EQ(EntryAttr(t, k), 0x1F) << c.typed << " entry " << k;
      }
    }
    // The letters appear after the prompt as they were typed; case is ignored for matching but
    // kept on the screen.
    EXPECT_EQ(t.Text(kPromptEnd, 24, 3).substr(0, std::string(c.typed).size()), c.typed);
  }
}

TEST(ContentsMenuTest, TypedPrefixHoldsTwentyCharacters) {
  TestReader t(SectionedManuscript(kGreek));
  t.host.Type("abcdefghij klmnopqrs");  // 20 characters
  t.host.Type("u");                     // neither shown nor added
  t.host.Key(key::kBackspace);          // removes the 20th
  ASSERT_TRUE(t.Run().scriptExhausted);
  // Backspace has removed the s. Had the u been taken in, backspace would have removed that
  // instead and the s would still be here.
  EXPECT_EQ(t.Text(kPromptEnd, 24, 21), "abcdefghij klmnopqr  ");
  EXPECT_EQ(t.host.cursorColumn(), kPromptEnd + 19);
  EXPECT_EQ(t.state().menuSelection, 1);
}

TEST(ContentsMenuTest, EscKeepsTheReaderWhereItWas) {
  TestReader t(SectionedManuscript(kGreek));
  t.host.Type("br");
  t.host.Key(key::kEsc);
  ASSERT_TRUE(t.Run().scriptExhausted);  // back in the key loop
  EXPECT_EQ(t.state().topLine, 1);
  EXPECT_EQ(t.state().cancelKey, key::kEsc);
  EXPECT_EQ(t.Text(1, 2, 6), "Line 1");
  EXPECT_FALSE(t.host.cursorVisible());
}

TEST(ContentsMenuTest, EscFromTheMKeyKeepsTopLineAndColumnOffset) {
  TestReader t(SectionedManuscript(kGreek));
  t.host.Key(key::kEsc);        // leave the start-up menu
  // PgDn moves on by 22 lines, from 1 to 23.
  t.host.Extended(key::kPgDn);  // topLine 23
  t.host.Key(key::kTab);        // columnOffset 8
  t.host.Type("mb");
  t.host.Key(key::kEsc);
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().topLine, 23);
  // topIndex counts from 0 and topLine from 1, so they differ by one.
  EXPECT_EQ(t.state().topIndex, 22);
  EXPECT_EQ(t.state().columnOffset, 8);
  // Esc gives up the jump but not the choice: the b has already moved the selection to Beta.
  EXPECT_EQ(t.state().menuSelection, 2);
  // The bottom line of the reading screen is drawn again over the menu.
  EXPECT_NE(t.Row(t.state().screenRows).find("<Q>uit"), std::string::npos);
}

TEST(ContentsMenuTest, TallScreenKeepsTheListInTheUpperRows) {
  // With 50 rows the frame reaches row 50 and the prompt moves to row 49, one above the bottom,
  // while the entries stay on the rows they have with 25.
  TestReader t(SectionedManuscript(kGreek), TestReader::Options().WithRows(50));
  t.host.Type("be");
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.host.CharAt(1, 50), 192);  // the frame's bottom-left corner
  // The frame's side passes through row 25, where a 25-row screen would have its corner.
  EXPECT_EQ(t.host.CharAt(1, 25), 179);
  EXPECT_EQ(t.Text(39, 13, 5), "Beta ");
  EXPECT_EQ(t.Attr(39, 13), 0x30);
  EXPECT_EQ(t.Text(18, 49, 34), "Use arrow keys or type letters: be");
  EXPECT_EQ(t.host.cursorRow(), 49);
}

TEST(ContentsMenuTest, EnterJumpsToTheSection) {
  TestReader t(SectionedManuscript(kGreek));
  t.host.Type("bra\r");
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().topLine, 2 * kLinesPerSection + 1);
  EXPECT_EQ(t.state().topIndex, 2 * kLinesPerSection);
  EXPECT_EQ(t.state().cancelKey, 0);
  EXPECT_EQ(t.Text(1, 2, 7), "Line 61");
  EXPECT_NE(t.Row(1).find("Bravo"), std::string::npos);  // the section field
}

TEST(ContentsMenuTest, ReopeningAfterEscKeepsTheSelectionWithAnEmptyPrefix) {
  TestReader t(SectionedManuscript(kGreek));
  t.host.Type("b");
  t.host.Key(key::kEsc);
  // Opening the menu again empties the prefix but leaves the selection on Beta.
  t.host.Type("m");
  t.host.Type("r");  // "r" alone matches nothing; "br" would choose Bravo
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().menuSelection, 2);
  EXPECT_EQ(EntryAttr(t, 2), 0x30);
  EXPECT_EQ(t.Text(kPromptEnd, 24, 2), "r ");
}

TEST(ContentsMenuTest, ReopeningAfterEnterKeepsTheSelection) {
  TestReader t(SectionedManuscript(kGreek));
  t.host.Type("b\r");
  t.host.Extended(key::kPgDn);
  t.host.Type("m");
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().menuSelection, 2);
  EXPECT_EQ(EntryAttr(t, 2), 0x30);
  EXPECT_EQ(EntryAttr(t, 1), 0x1F);
}

TEST(ContentsMenuTest, MKeyNeedsTwoEntries) {
  // One section gives no menu at start-up either, so m is the first key that the reading screen
  // gets.
  TestReader t("@section Only\nLine 1\nLine 2\n");
  t.host.Type("m");
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.Text(1, 2, 6), "Line 1");  // the reader screen, no menu
  EXPECT_NE(t.host.CharAt(1, 1), 218);
}

TEST(ContentsMenuTest, ArrowKeysWrapAndMoveAcrossThreeColumns) {
  // Ten downs lead from entry 1 to 11, the last of the first column and the one row that the other
  // two columns lack.
  const std::vector<uint8_t> tenDown(10, key::kDown);
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> keys;
    int selection;
  };
  const std::vector<Case> cases = {
      {"UpFromFirst", {{key::kUp}}, 31},
      {"DownFromLast", {{key::kUp, key::kDown}}, 1},
      {"RightFromEleven", {tenDown, {key::kRight}}, 22},
      {"LeftFromEleven", {tenDown, {key::kLeft}}, 31},
      {"RightRightComesBack", {{key::kRight, key::kRight, key::kRight}}, 1},
  };
  for (const Case& c : cases) {
    TestReader t(SectionedManuscript(NumberedEntries(31, 20)));
    for (const auto& run : c.keys)
      for (uint8_t k : run) t.host.Extended(k);
    // The three rights of the last case go from 1 to 12, to 22 and back to 1.
    ASSERT_TRUE(t.Run().scriptExhausted);
    EXPECT_EQ(t.state().menuSelection, c.selection) << c.name;
    for (int k = 1; k <= 31; ++k)
      EXPECT_EQ(EntryAttr(t, k), k == c.selection ? 0x30 : 0x1F) << c.name << " entry " << k;
  }
}

TEST(ContentsMenuTest, ThreeColumnsCutLongEntriesTo22) {
  // Three columns of 28 would need 84 cells, more than a row has, so the entries are cut to 22.
  TestReader t(SectionedManuscript(NumberedEntries(31, 28)));
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().menuWidth, 22);
  // The cut is made in the header's own entries and not just in what is drawn.
  for (int k = 1; k <= 31; ++k) EXPECT_EQ(t.header().menuEntry(k).size(), 22u) << k;
  // The columns start at 6, 30 and 54, which are 24 apart and leave two blank cells after each
  // entry of 22.
  EXPECT_EQ(t.Text(6, 9, 23), NumberedEntries(1, 22)[0] + " ");
  EXPECT_EQ(t.Text(30, 9, 8), "Entry 12");
  EXPECT_EQ(t.Text(54, 9, 8), "Entry 22");
}

TEST(ContentsMenuTest, ThreeColumnsKeepEntriesOf20) {
  TestReader t(SectionedManuscript(NumberedEntries(31, 20)));
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().menuWidth, 20);
  EXPECT_EQ(t.Text(7, 9, 7), "Entry 1");
  EXPECT_EQ(t.Text(31, 9, 8), "Entry 12");
  EXPECT_EQ(t.Text(55, 9, 8), "Entry 22");
}

TEST(ContentsMenuTest, TwoColumnsOfWidth40TouchTheFrame) {
  // Two columns of 40 fill the row exactly, from 1 to 40 and 41 to 80, so the entries overwrite
  // both sides of the frame.
  TestReader t(SectionedManuscript(NumberedEntries(16, 40)));
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.Text(1, 10, 7), "Entry 1");  // over the frame's left side
  EXPECT_EQ(t.Text(41, 10, 7), "Entry 9");
  EXPECT_EQ(t.host.CharAt(80, 10), 'x');
}

struct ColourCase {
  const char* name;
  Adapter adapter;
  int style;
  uint8_t menuAttr, selectAttr, titleAttr;
};

class MenuColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(MenuColourTest, FollowsAdapterAndStyle) {
  const ColourCase& c = GetParam();
  TestReader t(SectionedManuscript(kGreek), TestReader::Options().WithAdapter(c.adapter));
  // The style is changed after the manuscript is loaded and before Run, because the menu takes its
  // colours when it opens.
  t.header().setMenuStyle(static_cast<uint8_t>(c.style));
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.Attr(1, 1), c.menuAttr);
  EXPECT_EQ(t.Attr(40, 20), c.menuAttr);
  EXPECT_EQ(EntryAttr(t, 1), c.selectAttr);
  EXPECT_EQ(EntryAttr(t, 2), c.menuAttr);
  EXPECT_EQ(t.Attr(33, 1), c.titleAttr);
  // This is the prompt's last cell, the blank just before the typed letters.
  EXPECT_EQ(t.Attr(kPromptEnd - 1, 24), c.menuAttr);
}

// On colour adapters styles 1 to 3 each have their own set, and 0 and 5 use that of style 1. The
// monochrome case asks for style 3 and still gets colours of its own.
INSTANTIATE_TEST_SUITE_P(
    Styles, MenuColourTest,
    ::testing::Values(ColourCase{"ColourStyle1", Adapter::kVga, 1, 0x1F, 0x30, 0x1E},
                      ColourCase{"ColourStyle2", Adapter::kVga, 2, 0x07, 0x30, 0x0E},
                      ColourCase{"ColourStyle3", Adapter::kEga, 3, 0x4F, 0x70, 0x4E},
                      ColourCase{"ColourStyle0LikeStyle1", Adapter::kCga, 0, 0x1F, 0x30, 0x1E},
                      ColourCase{"ColourStyle5AsStyle1", Adapter::kVga, 5, 0x1F, 0x30, 0x1E},
                      ColourCase{"Monochrome", Adapter::kMonochrome, 3, 0x0F, 0x70, 0x0E}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ContentsMenuTest, WrongStyleIsMendedInTheHeader) {
  TestReader t(SectionedManuscript(kGreek));
  // Style 5 has no colours of its own; opening the menu replaces it with 1 in the header as well
  // as on the screen.
  t.header().setMenuStyle(5);
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.header().menuStyle(), 1);
}

}  // namespace
}  // namespace reader::test
