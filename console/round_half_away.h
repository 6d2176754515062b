#pragma once

#include <cstdint>

namespace reader {

// x rounded to the nearest whole number, a half away from zero (what std::round gives), for
// |x| < 2^53. Written out so that the program needs no maths library to be loaded at start.
constexpr double RoundHalfAway(double x) {
  if (x < 0) return -RoundHalfAway(-x);
  const auto whole = static_cast<double>(static_cast<int64_t>(x));
  return x - whole >= 0.5 ? whole + 1.0 : whole;
}

}  // namespace reader
