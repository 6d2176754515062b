#pragma once

#include <cstdint>
#include <string>

namespace reader {

// The decimal digits of value, padded on the left with blanks to at least width characters.
std::string NumberToText(uint16_t value, int width);

}  // namespace reader
