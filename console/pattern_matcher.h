#pragma once

#include <cstdint>
#include <string_view>

namespace reader {

// FindPattern for one pattern over many texts: the pattern is examined once, and Find(text)
// gives exactly FindPattern(pattern, text), the 1-based position of the first occurrence or 0.
// The pattern's bytes must stay alive and unchanged while the matcher is used.
class PatternMatcher {
 public:
  explicit PatternMatcher(std::string_view pattern);
  uint8_t Find(std::string_view text) const;

 private:
  std::string_view pattern_;
};

}  // namespace reader
