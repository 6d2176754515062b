#include "console/round_half_away.h"

#include <gtest/gtest.h>

#include <cmath>

namespace reader {
namespace {

TEST(RoundHalfAwayTest, AgreesWithStdRound) {
  // Halves go away from zero; the largest double below a half must not be pushed up by an
  // addition that rounds; shares scaled to percentages as the status line and search make them.
  const double cases[] = {0.0,
                          0.49999999999999994,
                          0.5,
                          1.5,
                          2.5,
                          99.5,
                          99.49,
                          100.0,
                          -0.5,
                          -2.5,
                          -0.4,
                          12.3456,
                          1e15 + 0.5,
                          2.0 / 3.0 * 100.0,
                          1.0 / 8.0 * 100.0,
                          7.0 / 8.0 * 100.0};
  for (const double x : cases) {
    EXPECT_EQ(RoundHalfAway(x), std::round(x)) << x;
  }
  for (int done = 0; done <= 400; ++done) {
    const double share = static_cast<double>(done) / 400.0 * 100.0;
    EXPECT_EQ(RoundHalfAway(share), std::round(share)) << done;
  }
}

}  // namespace
}  // namespace reader
