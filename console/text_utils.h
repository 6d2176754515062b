#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

// a to z become A to Z; every other byte is unchanged.
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string& text);

// 1-based position of the first occurrence of pattern in text (bytes compared exactly); 0 when
// there is none or either is empty. Boyer-Moore-Horspool; allocates nothing.
uint8_t FindPattern(std::string_view pattern, std::string_view text);

}  // namespace reader
