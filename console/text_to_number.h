#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace reader {

// The run time's text-to-number conversion: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits; any other character (a trailing blank included) or no
// digit makes the text invalid. The value is a 32-bit integer (wrapping on overflow).
std::optional<int32_t> TextToNumber(std::string_view text);

}  // namespace reader
