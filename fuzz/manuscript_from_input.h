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
  std::string error;               // a part of the error it must give; empty: it packs
  int blocks = 0;                  // the text blocks it must fill, 0 where not known
};

// With `wrap`, the lines hold no tabs and words of at most 18 bytes, and @wrap 20..120 is
// given, so that every break falls at a blank.
KnownManuscript ManuscriptFromInput(FuzzInput& in, bool wrap);

// A manuscript of known pieces at a limit of the volume, or one past it (with the error it must
// give): 16800 lines, 56 sections with the contents menu and 140 without, lines of 255
// characters with the margin, text blocks filled to their last byte and 7 of them, and long
// paragraphs under @wrap with tags standing between blanks.
KnownManuscript LimitManuscriptFromInput(FuzzInput& in);

}  // namespace reader::fuzz
