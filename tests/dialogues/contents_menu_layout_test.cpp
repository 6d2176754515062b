/*
 * Checks where the contents menu puts its entries, how keys move the selection and which entry a
 * typed prefix selects. Three tables of cases drive the tests. The layout and the move tests both
 * start from LayOutMenu, and the move tests hand its result on to MoveMenuSelection, so a change
 * in how entries are split over columns shows up in both. Entries are numbered from 1, which
 * leaves 0 free to mean that no entry fits a prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/contents_menu.h"
#include "volume/manuscript_header.h"

namespace reader {
namespace {

struct Place {
  int entry, column, row;
};

struct LayoutCase {
  const char* name;
  int entries;
  int width;
  int columns;
  std::vector<Place> places;  // first and last entry of every column
};

class MenuLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayoutTest, PlacesEntries) {
  const LayoutCase& c = GetParam();
  const MenuLayout layout = LayOutMenu(c.entries, c.width);
  EXPECT_EQ(layout.columns, c.columns);
  for (const Place& p : c.places) {
    EXPECT_EQ(MenuEntryColumn(layout, p.entry), p.column) << "entry " << p.entry;
    EXPECT_EQ(MenuEntryRow(layout, p.entry), p.row) << "entry " << p.entry;
  }
}

// The cases fit columns centred on 40, on 20 and 60, or on 16, 40 and 64, each starting at centre
// - width / 2 + 1: width 22 in three columns gives 6, 30 and 54. Left columns take the surplus, so
// 31 entries split 11, 10, 10. The first row is 14 - height / 2 from nine entries up, but one less
// for Two and Eight: Eight starts on row 9, Sixteen, also eight rows high, on row 10.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MenuLayoutTest,
    ::testing::Values(
        LayoutCase{"Two", 2, 10, 1, {{1, 36, 12}, {2, 36, 13}}},
        LayoutCase{"Eight", 8, 10, 1, {{1, 36, 9}, {8, 36, 16}}},
        LayoutCase{"Nine", 9, 10, 1, {{1, 36, 10}, {9, 36, 18}}},
        LayoutCase{"Fifteen", 15, 11, 1, {{1, 36, 7}, {15, 36, 21}}},
        LayoutCase{"Sixteen", 16, 10, 2, {{1, 16, 10}, {8, 16, 17}, {9, 56, 10}, {16, 56, 17}}},
        LayoutCase{"Seventeen", 17, 10, 2, {{1, 16, 10}, {9, 16, 18}, {10, 56, 10}, {17, 56, 17}}},
        LayoutCase{
            "TwentyTwoWidth28", 22, 28, 2, {{1, 7, 9}, {11, 7, 19}, {12, 47, 9}, {22, 47, 19}}},
        LayoutCase{"Thirty", 30, 10, 2, {{1, 16, 7}, {15, 16, 21}, {16, 56, 7}, {30, 56, 21}}},
        LayoutCase{"TwoColumnsWidth40", 30, 40, 2, {{1, 1, 7}, {16, 41, 7}}},
        LayoutCase{"ThirtyOneWidth20",
                   31,
                   20,
                   3,
                   {{1, 7, 9}, {11, 7, 19}, {12, 31, 9}, {21, 31, 18}, {22, 55, 9}, {31, 55, 18}}},
        LayoutCase{"ThirtyOneWidth22", 31, 22, 3, {{1, 6, 9}, {12, 30, 9}, {22, 54, 9}}},
        LayoutCase{"ThirtyFour",
                   34,
                   20,
                   3,
                   {{1, 7, 8}, {12, 7, 19}, {13, 31, 8}, {23, 31, 18}, {24, 55, 8}, {34, 55, 18}}},
        LayoutCase{"FiftySix",
                   56,
                   20,
                   3,
                   {{1, 7, 5}, {19, 7, 23}, {20, 31, 5}, {38, 31, 23}, {39, 55, 5}, {56, 55, 22}}}),
    [](const auto& p) { return std::string(p.param.name); });

constexpr uint8_t kHome = 0x47, kEnd = 0x4F, kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D,
                  kPgDn = 0x51;

struct MoveCase {
  const char* name;
  int entries;
  int from;
  uint8_t key;
  int to;
};

class MenuMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuMoveTest, MovesSelection) {
  const MoveCase& c = GetParam();
  const MenuLayout layout = LayOutMenu(c.entries, 20);
  EXPECT_EQ(MoveMenuSelection(layout, c.entries, c.from, c.key), c.to);
}

// Left and Right add or subtract the size of the columns crossed, and a result past the last entry
// is lowered to it. With 17 entries (9 and 8), Right from 9 gives 18, lowered to 17. With 31
// entries (11, 10, 10), Right from 11 gives 22: the second column has no eleventh row, and the
// selection lands on top of the third column instead of stopping at 21. Left from 11 crosses two
// columns, 11 + 21 = 32, lowered to 31.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoveTest,
    ::testing::Values(MoveCase{"HomeGoesToFirst", 31, 17, kHome, 1},
                      MoveCase{"EndGoesToLast", 31, 3, kEnd, 31},
                      MoveCase{"UpWrapsFromFirst", 9, 1, kUp, 9},
                      MoveCase{"DownWrapsFromLast", 9, 9, kDown, 1},
                      MoveCase{"UpInside", 9, 5, kUp, 4}, MoveCase{"OtherKeyKeeps", 9, 5, kPgDn, 5},
                      MoveCase{"LeftInOneColumnKeeps", 9, 5, kLeft, 5},
                      MoveCase{"RightInOneColumnKeeps", 9, 5, kRight, 5},
                      MoveCase{"TwoColumnsRightToSecond", 17, 3, kRight, 12},
                      MoveCase{"TwoColumnsLeftFromSecond", 17, 12, kLeft, 3},
                      MoveCase{"TwoColumnsShortSecondLowered", 17, 9, kRight, 17},
                      MoveCase{"ThreeRightFromLastRowOfFirst", 31, 11, kRight, 22},
                      MoveCase{"ThreeLeftFromLastRowOfFirst", 31, 11, kLeft, 31},
                      MoveCase{"ThreeRightSecondToThird", 31, 12, kRight, 22},
                      MoveCase{"ThreeRightThirdToFirst", 31, 22, kRight, 1},
                      MoveCase{"ThreeLeftThirdToSecond", 31, 22, kLeft, 12},
                      MoveCase{"ThreeLeftSecondToFirst", 31, 12, kLeft, 1},
                      MoveCase{"ThreeLeftFirstToThird", 31, 1, kLeft, 22},
                      MoveCase{"ThreeRightLastOfSecond", 31, 21, kRight, 31},
                      MoveCase{"ThreeLeftLastOfThird", 31, 31, kLeft, 21}),
    [](const auto& p) { return std::string(p.param.name); });

struct PrefixCase {
  const char* prefix;
  int best;
};

class BestEntryTest : public ::testing::TestWithParam<PrefixCase> {
 protected:
  BestEntryTest() {
    // Each entry is padded with blanks to seven bytes. Beta and Bravo share their first letter, as
    // do Alpha and "a b", so that the length of the match has to decide between them.
    const std::vector<std::string> entries = {"Alpha  ",
                                              "Beta   ",
                                              "Bravo  ",
                                              "2nd act",
                                              "\x8E"
                                              "rger  ",
                                              "a b    "};
    header.setMenuEntryCount(static_cast<uint8_t>(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k)
      header.setMenuEntry(static_cast<int>(k + 1), entries[k]);
  }
  ManuscriptHeader header;
};

TEST_P(BestEntryTest, ChoosesLongestCommonPrefix) {
  EXPECT_EQ(BestMenuEntry(header, GetParam().prefix), GetParam().best)
      << "prefix \"" << GetParam().prefix << "\"";
}

// On a tie the lower number wins: "bz" shares only its b with entries 2 and 3 and gives 2. A
// prefix need not match whole, so "alpha  x", longer than the entry, still gives 1. "a b" shares
// one letter with Alpha but three characters with entry 6.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, BestEntryTest,
    ::testing::Values(PrefixCase{"b", 2}, PrefixCase{"br", 3}, PrefixCase{"bz", 2},
                      PrefixCase{"BRAVO", 3}, PrefixCase{"x", 0}, PrefixCase{"2", 4},
                      PrefixCase{"2ND", 4}, PrefixCase{"alpha  x", 1}, PrefixCase{"a b", 6},
                      // only a-z and A-Z are folded: a code page 437 umlaut is not its capital
                      PrefixCase{"\x84", 0}, PrefixCase{"\x8E", 5}));

}  // namespace
}  // namespace reader
