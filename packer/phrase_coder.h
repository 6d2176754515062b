#pragma once

#include <string>
#include <string_view>

namespace reader {

// The fewest-bytes phrase coding of one line of code page 437 bytes (no literal marker; the
// caller decides when a line must stay literal).
std::string PhraseCodeLine(std::string_view line);

}  // namespace reader
