#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

// The reader's one upper-casing rule, for keys and for text alike: a to z become A to Z; every
// other code (accented letters, extended scan codes) is unchanged.
constexpr uint8_t UpperCaseByte(uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 0x20) : code;
}
constexpr char UpperCaseChar(char c) {
  return static_cast<char>(UpperCaseByte(static_cast<uint8_t>(c)));
}

// The text with the rule applied to every byte.
std::string UpperCase(std::string_view text);

}  // namespace reader
