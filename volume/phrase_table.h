#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace reader {

// One phrase entry: a length byte, then up to 5 characters (the bytes behind the last are 0).
struct PhraseSlot {
  uint8_t length;
  char chars[5];
  std::string_view text() const { return {chars, length}; }
};

inline constexpr uint8_t kFirstPhraseCode = 0x7F;
inline constexpr uint8_t kLastPhraseCode = 0xFE;

// The constant phrase table shared by the packer and the reader: code c has slot c - 0x7F.
extern const std::array<PhraseSlot, 128> kPhraseTable;

inline bool IsPhraseCode(uint8_t b) {
  return b >= kFirstPhraseCode && b <= kLastPhraseCode;
}

}  // namespace reader
