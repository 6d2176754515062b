#pragma once

#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace reader::fuzz {

// A manuscript made from fuzzer bytes out of pieces whose packed form is known: words of ASCII
// letters and punctuation, the six markup tags (as balanced spans), a doubled "<" before a tag,
// a lone "<", tabs, hidden marks, a few typographic characters that fold and letters code page
// 437 has, text lines that begin with "@", sections and header directives.
struct KnownManuscript {
  std::string text;                // the manuscript, UTF-8
  std::vector<std::string> lines;  // its text lines as code page 437 bytes, unwrapped
  int wrap = 0;                    // the @wrap width, 0 for none
};

// With `wrap`, the lines hold no tabs and words of at most 18 bytes, and @wrap 20..120 is
// given, so that every break falls at a blank.
KnownManuscript ManuscriptFromInput(FuzzInput& in, bool wrap);

}  // namespace reader::fuzz
