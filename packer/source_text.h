#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packer/pack.h"

namespace reader {

// One line of the manuscript as characters, with its 1-based line number.
struct SourceLine {
  int number;
  std::u32string chars;
};

struct SourceText {
  std::vector<SourceLine> lines;
  // Set when the bytes are not valid in the encoding: the line and what is wrong there.
  int errorLine = 0;
  std::string error;
};

// Splits the manuscript into lines (LF, CR LF or a lone CR end a line) and decodes each to
// characters; a leading byte-order mark is dropped. Decoding stops at the first bad byte.
SourceText DecodeSourceText(std::string_view bytes, SourceEncoding encoding);

}  // namespace reader
