/*
 * Turns a print run's bytes into UTF-8 text in one pass, skipping printer codes by their length
 * and dropping the control bytes that are not line or page ends.
 */
#include "host/web/print_text.h"

#include <algorithm>
#include <cstdint>

#include "host/cp437.h"

namespace reader {

namespace {

constexpr char kEscape = '\x1b';

// The length of the printer code at the start of bytes (which starts with ESC).
size_t CodeLength(std::string_view bytes) {
  if (bytes.size() < 2) return bytes.size();
  const char kind = bytes[1];
  if (kind == '(' || kind == '&') {
    for (size_t i = 2; i < bytes.size(); ++i) {
      // Lower-case letters lie above "^" and so do not end a sequence: ESC & l 0 O is 5 bytes
      // long.
      if (bytes[i] >= '@' && bytes[i] <= '^') return i + 1;
    }
    // A sequence without a final byte takes the rest of the run.
    return bytes.size();
  }
  if (kind == '-' || kind == 'C') return std::min<size_t>(3, bytes.size());
  return 2;
}

}  // namespace

std::string PrintedText(std::string_view bytes) {
  std::string text;
  std::string plain;
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == kEscape) {
      i += CodeLength(bytes.substr(i));
      continue;
    }
    ++i;
    if (c == '\r') {
      text.push_back('\n');
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    } else if (c == '\n' || c == '\f') {
      text.push_back(c);
    } else if (static_cast<uint8_t>(c) >= 0x20) {
      plain.assign(1, c);
      text += Cp437ToUtf8(plain);
    }
  }
  return text;
}

}  // namespace reader
