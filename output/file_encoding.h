#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

// How the send-to-file command writes a character and a line end: code page 437 bytes with
// CR LF (the plain form), or the Unicode form of each glyph, as the screen shows it, in UTF-8
// with LF (with the option for UTF-8 files).
class FileEncoder {
 public:
  explicit FileEncoder(bool utf8);

  // The bytes for one code page 437 character.
  std::string_view Character(uint8_t ch) const;
  std::string_view LineEnd() const { return utf8_ ? "\n" : "\r\n"; }

 private:
  bool utf8_;
  std::string characters_[256];  // the bytes of each character
};

}  // namespace reader
