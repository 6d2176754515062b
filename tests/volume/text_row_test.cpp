#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/volume/image_builder.h"
#include "volume/line_decoder.h"
#include "volume/phrase_table.h"
#include "volume/text_row.h"
#include "volume/volume.h"

namespace reader {
namespace {

constexpr uint8_t kText = 0x07;
constexpr uint8_t kHigh = 0x0E;

// The first phrase code whose entry has `length` characters.
char PhraseOfLength(int length) {
  for (int c = kFirstPhraseCode; c <= kLastPhraseCode; ++c)
    if (kPhraseTable[c - kFirstPhraseCode].length == length) return static_cast<char>(c);
  ADD_FAILURE() << "no phrase of length " << length;
  return 'x';
}

struct Row {
  std::string chars;  // 80 characters
  std::string attrs;  // 80 letters: t textAttr, H highlightAttr, ? anything else
};

class TextRowTest : public ::testing::Test {
 protected:
  void Load(std::vector<std::string> lines, uint8_t leftMargin = 0, bool phraseCoded = true) {
    ManuscriptHeader h;
    h.setLeftMargin(leftMargin);
    h.setPhraseCoded(phraseCoded ? 1 : 0);
    image_ = testing::BuildImage(h, {lines});
    volume_ = std::make_unique<Volume>(image_);
    state_.lineCount = volume_->header.lineCount();
    state_.textAttr = kText;
    state_.highlightAttr = kHigh;
    state_.marginPad.assign(leftMargin, ' ');
  }
  Row Compose(uint16_t n, uint8_t columnOffset = 0) {
    state_.columnOffset = columnOffset;
    TextRowCells cells;
    cells.chars.fill('#');
    cells.attrs.fill(0xFF);
    ComposeTextRow(*volume_, state_, n, cells);
    Row row;
    for (int i = 0; i < 80; ++i) {
      row.chars += static_cast<char>(cells.chars[i]);
      row.attrs += cells.attrs[i] == kText ? 't' : cells.attrs[i] == kHigh ? 'H' : '?';
    }
    return row;
  }
  // `text` from column `col`, blanks elsewhere.
  static std::string At(int col, const std::string& text) {
    std::string row(80, ' ');
    row.replace(col - 1, text.size(), text);
    return row.substr(0, 80);
  }

  std::vector<uint8_t> image_;
  std::unique_ptr<Volume> volume_;
  VolumeView state_;
};

TEST_F(TextRowTest, TabIsEightBlanksBehindTheMargin) {
  Load({"a\tb"}, 5);
  const Row row = Compose(1);
  EXPECT_EQ(row.chars, At(6, "a        b"));
  EXPECT_EQ(row.chars[5], 'a');
  EXPECT_EQ(row.chars[14], 'b');
  EXPECT_EQ(row.attrs, std::string(80, 't'));
}

TEST_F(TextRowTest, HorizontalScrollWithMarginFive) {
  Load({"abc"}, 5);
  struct Case {
    uint8_t offset;
    std::string chars;
  };
  const std::vector<Case> cases = {
      {0, At(6, "abc")}, {1, At(5, "abc")},
      {4, At(2, "abc")}, {5, At(2, "bc")},  // 'a' would begin in column 1: not drawn
      {6, At(2, "c")},   {7, At(1, "")},    // 'c' would begin in column 1
      {8, At(1, "")},                       // beyond the end of the line
      {193, At(1, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.offset));
    const Row row = Compose(1, c.offset);
    EXPECT_EQ(row.chars, c.chars);
    EXPECT_EQ(row.attrs, std::string(80, 't'));
  }
}

TEST_F(TextRowTest, ScrollCountsItemWidthsAndDrawsNoPartialItem) {
  Load({"\x7Fxyz", "\x01\x7F\x7Fxyz", "\tq", "a~b~c"});
  // The phrase " the" spans columns 1-4 unscrolled; scrolled by 2 it would begin left of the
  // window, so columns 1 and 2 stay blank and 'x' stands in column 3.
  EXPECT_EQ(Compose(1, 2).chars, At(3, "xyz"));
  // In a literal line each stored byte is one column.
  EXPECT_EQ(Compose(2, 2).chars, At(2, "yz"));
  EXPECT_EQ(Compose(2, 0).chars, At(1, "\x7F\x7Fxyz"));
  // A tab that would begin in column 1 leaves its columns blank.
  EXPECT_EQ(Compose(3, 3).chars, At(6, "q"));
  // Hidden marks take no column, scrolled or not.
  EXPECT_EQ(Compose(4, 0).chars, At(1, "abc"));
  EXPECT_EQ(Compose(4, 1).chars, At(2, "c"));
}

TEST_F(TextRowTest, HighlightRunsAndTheVisiblePartStartsInTextAttr) {
  Load({"x\x06yz\x05w",
        "ab\x06"
        "cd",
        "plain",
        "\x06"
        "abc"});
  Row row = Compose(1);
  EXPECT_EQ(row.chars, At(1, "xyzw"));
  EXPECT_EQ(row.attrs, "tHHt" + std::string(76, 't'));
  // Left open, the highlight colours the rest of the row; the next row is back in textAttr.
  row = Compose(2);
  EXPECT_EQ(row.chars, At(1, "abcd"));
  EXPECT_EQ(row.attrs, "tt" + std::string(78, 'H'));
  row = Compose(3);
  EXPECT_EQ(row.attrs, std::string(80, 't'));
  // The highlight code passed over by the scroll does not count.
  row = Compose(4, 1);
  EXPECT_EQ(row.chars, At(2, "c"));
  EXPECT_EQ(row.attrs, std::string(80, 't'));
}

TEST_F(TextRowTest, PhrasesAndCharactersAtTheRightEdge) {
  const char three = PhraseOfLength(3);
  Load({std::string(78, 'x') + three + "y", std::string(79, 'x') + "\x9C" + "z",
        std::string(76, 'x') + "\x7F" + "yz", std::string(82, 'x'),
        std::string(77, 'a') + "\x7F" + "XYZW"});
  // A three-character phrase from column 79 is cut at column 80 and ends the row: the 'y'
  // after it is not drawn, so the row shows only what the line really begins with.
  const std::string_view threeText =
      kPhraseTable[static_cast<uint8_t>(three) - kFirstPhraseCode].text();
  EXPECT_EQ(Compose(1).chars, std::string(78, 'x') + std::string(threeText.substr(0, 2)));
  // The one-character phrase (the pound sign) fits in column 80.
  EXPECT_EQ(Compose(2).chars, std::string(79, 'x') + "\x9C");
  // " the" fits exactly in columns 77-80; nothing goes beyond.
  EXPECT_EQ(Compose(3).chars, std::string(76, 'x') + " the");
  EXPECT_EQ(Compose(4).chars, std::string(80, 'x'));
  // " the" from column 78 shows " th"; the letters behind it are not moved into its place.
  EXPECT_EQ(Compose(5).chars, std::string(77, 'a') + " th");
}

TEST_F(TextRowTest, TabNearTheRightEdgeStopsAtColumnEighty) {
  Load({std::string(72, 'x') + "\tq", std::string(75, 'x') + "\x06\tq",
        std::string(79, 'x') + "\t"});
  // From column 73 a tab still fills 73-80.
  EXPECT_EQ(Compose(1).chars, std::string(72, 'x') + std::string(8, ' '));
  // From column 76 it fills up to column 80 and nothing after it is drawn.
  Row row = Compose(2);
  EXPECT_EQ(row.chars, std::string(75, 'x') + std::string(5, ' '));
  EXPECT_EQ(row.attrs, std::string(75, 't') + std::string(5, 'H'));
  EXPECT_EQ(Compose(3).chars, std::string(79, 'x') + " ");
}

TEST_F(TextRowTest, LinesWithoutCellsAreBlankRowsInTextAttr) {
  Load({"", "one"});
  for (uint16_t n : {uint16_t{1}, uint16_t{3}, uint16_t{0}}) {
    SCOPED_TRACE(n);
    const Row row = Compose(n);
    EXPECT_EQ(row.chars, std::string(80, ' '));
    EXPECT_EQ(row.attrs, std::string(80, 't'));
  }
}

TEST_F(TextRowTest, PhraseCodesOnlyInPhraseCodedLines) {
  Load({"\x7F", "\x01\x7F\x9C",
        "\x01"
        "a"},
       0, true);
  EXPECT_EQ(Compose(1).chars, At(1, " the"));
  EXPECT_EQ(Compose(2).chars, At(1, "\x7F\x9C"));
  EXPECT_EQ(Compose(3).chars, At(1, "a"));
  Load({"\x7F",
        "\x01"
        "a"},
       0, false);
  EXPECT_EQ(Compose(1).chars, At(1, "\x7F"));
  EXPECT_EQ(Compose(2).chars, At(1,
                                 "\x01"
                                 "a"));
}

}  // namespace
}  // namespace reader

namespace reader {
namespace {

TEST_F(TextRowTest, TextColumnsFollowTheRow) {
  Load({"a~b\tc\x06"
        "d\x05\x7F"
        "e",
        std::string(78, 'x') + "\x90" + "yz"},
       2);
  std::string text;
  DecodeLineText(*volume_, state_, 1, text, false);
  ASSERT_EQ(text, "a~b        cd thee");
  TextRowCells cells;
  TextColumns columns;
  ComposeTextRow(*volume_, state_, 1, cells, &columns);
  // a b: columns 3 and 4 ("~" has none), the tab 5-12, c d 13-14, " the" 15-18, e 19.
  const std::vector<int> expected = {3,  0,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(columns[i], expected[i]) << i;
  EXPECT_EQ(columns[expected.size()], 0);

  // Scrolled by 4: 'a', '~', 'b' and the tab (which would begin in column 1) are not shown;
  // 'c' moves to column 9.
  state_.columnOffset = 4;
  ComposeTextRow(*volume_, state_, 1, cells, &columns);
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(columns[i], 0) << i;
  EXPECT_EQ(columns[11], 9);
  EXPECT_EQ(cells.chars[8], 'c');

  // Nothing beyond column 80 has a column.
  state_.columnOffset = 0;
  ComposeTextRow(*volume_, state_, 2, cells, &columns);
  EXPECT_EQ(columns[77], 80);
  for (size_t i = 78; i < 85; ++i) EXPECT_EQ(columns[i], 0) << i;

  // A phrase cut at column 80: its characters on screen keep their columns, nothing after it
  // has one, so a hit there is marked where the row shows it.
  Load({std::string(77, 'a') + "\x7F" + "XYZW"}, 0);
  ComposeTextRow(*volume_, state_, 1, cells, &columns);
  EXPECT_EQ(columns[76], 77);
  EXPECT_EQ(columns[77], 78);
  EXPECT_EQ(columns[79], 80);
  for (size_t i = 80; i < 86; ++i) EXPECT_EQ(columns[i], 0) << i;
}

}  // namespace
}  // namespace reader
