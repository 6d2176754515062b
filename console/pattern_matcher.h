#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace reader {

// The search for one pattern over many texts: the pattern is examined once, and Find(text) gives
// the 1-based position of the pattern's first occurrence in text (bytes compared exactly), cut to
// 8 bits, or 0 when there is none or either is empty; exactly what a plain Boyer-Moore-Horspool
// search gives (the tests' FindPattern).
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
