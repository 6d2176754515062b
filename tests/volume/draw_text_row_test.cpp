#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_layer.h"
#include "host/headless/headless_host.h"
#include "tests/volume/image_builder.h"
#include "volume/draw_text_row.h"
#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {
namespace {

constexpr uint8_t kText = 0x17;
constexpr uint8_t kHigh = 0x1E;

// DrawTextRow on the headless screen: all 80 cells of the row written, no cell of another row.
class DrawTextRowTest : public ::testing::Test {
 protected:
  void Load(std::vector<std::string> lines, uint8_t leftMargin) {
    ManuscriptHeader h;
    h.setLeftMargin(leftMargin);
    h.setPhraseCoded(1);
    image_ = testing::BuildImage(h, {lines});
    volume_ = std::make_unique<Volume>(image_);
    state_.lineCount = volume_->header.lineCount();
    state_.textAttr = kText;
    state_.highlightAttr = kHigh;
    state_.marginPad.assign(leftMargin, ' ');
    // Something on every cell, so that a cell the row leaves alone shows.
    for (int row = 1; row <= 25; ++row) screen_.WriteAttrString(1, row, 0x70, std::string(80, '#'));
  }
  std::string Attrs(int row) {
    std::string attrs;
    for (int col = 1; col <= 80; ++col) {
      const uint8_t a = host_.AttrAt(col, row);
      attrs += a == kText ? 't' : a == kHigh ? 'H' : '?';
    }
    return attrs;
  }

  HeadlessHost host_;
  ScreenLayer screen_{host_.host()};
  std::vector<uint8_t> image_;
  std::unique_ptr<Volume> volume_;
  VolumeView state_;
};

TEST_F(DrawTextRowTest, WritesTheWholeRowAndNothingElse) {
  Load({"a\tb",
        std::string(76, 'x') + "\x06"
                               "yz",
        "plain", std::string(90, 'w')},
       5);
  DrawTextRow(*volume_, state_, screen_, 1, 5);
  EXPECT_EQ(host_.RowText(5), "     a        b" + std::string(65, ' '));
  EXPECT_EQ(Attrs(5), std::string(80, 't'));
  // Highlight left open: the rest of the row in highlightAttr; the next row starts afresh.
  DrawTextRow(*volume_, state_, screen_, 2, 6);
  EXPECT_EQ(host_.RowText(6), std::string(5, ' ') + std::string(75, 'x'));
  EXPECT_EQ(Attrs(6), std::string(80, 't'));
  state_.columnOffset = 3;
  DrawTextRow(*volume_, state_, screen_, 2, 6);
  EXPECT_EQ(host_.RowText(6), std::string(2, ' ') + std::string(76, 'x') + "yz");
  EXPECT_EQ(Attrs(6), std::string(78, 't') + "HH");
  DrawTextRow(*volume_, state_, screen_, 3, 7);
  EXPECT_EQ(Attrs(7), std::string(80, 't'));
  // A long line stops at column 80; the next row keeps its cells.
  state_.columnOffset = 0;
  DrawTextRow(*volume_, state_, screen_, 4, 8);
  EXPECT_EQ(host_.RowText(8), std::string(5, ' ') + std::string(75, 'w'));
  EXPECT_EQ(host_.RowText(9), std::string(80, '#'));
  EXPECT_EQ(host_.RowText(4), std::string(80, '#'));
  // Beyond the last line: 80 blanks in textAttr.
  DrawTextRow(*volume_, state_, screen_, 5, 10);
  EXPECT_EQ(host_.RowText(10), std::string(80, ' '));
  EXPECT_EQ(Attrs(10), std::string(80, 't'));
}

}  // namespace
}  // namespace reader
