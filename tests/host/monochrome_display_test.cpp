/*
 * Tabulates ShownAsMonochrome: below 8 colours the answer is true with or without a noColor value,
 * while from 8 up it takes a non-empty string, so "0" counts as much as "1" and "" is treated like
 * null.
 */
#include "host/monochrome_display.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

TEST(MonochromeDisplay, FewerThanEightColoursOrANonEmptyNoColorMakeAMonochromeAdapter) {
  struct Case {
    int colours;
    const char* noColor;  // null: unset
    bool monochrome;
  };
  const Case cases[] = {
      {16, nullptr, false}, {256, nullptr, false}, {8, nullptr, false}, {16, "", false},
      {16, "1", true},      {256, "0", true},      {8, "yes", true},    {7, nullptr, true},
      {2, nullptr, true},   {0, nullptr, true},    {-1, nullptr, true}, {0, "1", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownAsMonochrome(c.colours, c.noColor), c.monochrome)
        << c.colours << " colours, NO_COLOR " << (c.noColor ? c.noColor : "unset");
  }
}

}  // namespace
}  // namespace reader
