/*
 * Turns a 16-bit number into right-aligned decimal text; a narrower width never cuts digits.
 */
#include "console/number_to_text.h"

namespace reader {

std::string NumberToText(uint16_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace reader
