#pragma once

#include <cstddef>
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
  // The 0-based offset of the first occurrence in a text of any length; npos when there is
  // none or the pattern or the text is empty.
  size_t Offset(std::string_view text) const;
  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::string_view pattern_;
};

}  // namespace reader
