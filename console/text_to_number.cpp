/*
 * Reads a signed decimal or $-prefixed hexadecimal number in one pass from left to right, giving
 * up at the first character that does not fit.
 */
#include "console/text_to_number.h"

namespace reader {

namespace {

// Accepts both letter cases; -1 marks a character that is no digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;  // no digit
  // Unsigned arithmetic wraps at 32 bits, as the value does.
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    // Overflow wraps modulo 2^32, so "4294967295" comes out as -1.
    value = value * base + static_cast<uint32_t>(digit);
  }
  // The sign applies to hexadecimal too: "-$10" gives -16.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace reader
