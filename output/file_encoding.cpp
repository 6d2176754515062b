/*
 * Encodes all 256 characters once in the constructor, so Character is a plain table lookup whose
 * view lasts only as long as the encoder.
 */
#include "output/file_encoding.h"

#include "host/cp437.h"

namespace reader {

FileEncoder::FileEncoder(bool utf8) : utf8_(utf8) {
  for (int code = 0; code < 256; ++code) {
    const auto ch = static_cast<char>(code);
    const std::string plain(1, ch);
    characters_[code] = utf8_ ? Cp437ToUtf8(plain) : plain;
  }
}

std::string_view FileEncoder::Character(uint8_t ch) const {
  return characters_[ch];
}

}  // namespace reader
