#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packer/pack.h"

namespace reader {

// One line of the manuscript as characters, with its 1-based line number.
struct SourceLine {
  int number;
  std::u32string chars;
};

struct SourceText {
  std::vector<SourceLine> lines;
  // Set when the bytes are not valid in the encoding: the line and what is wrong there.
  int errorLine = 0;
  std::string error;
};

// The manuscript's lines one at a time, so that only the line at hand is held as characters:
// LF, CR LF or a lone CR end a line, a leading byte-order mark is dropped (a UTF-16 one makes
// the text UTF-16), and decoding stops at the first bad byte.
class SourceLines {
 public:
  SourceLines(std::string_view bytes, SourceEncoding encoding);
  // The next line; false at the end, or at a bad byte (error() then says what is wrong).
  bool Next(SourceLine& line);
  int count() const { return lineNumber_; }  // lines begun so far
  const std::string& error() const { return error_; }
  int errorLine() const { return error_.empty() ? 0 : lineNumber_; }

 private:
  bool NextUtf16(SourceLine& line);
  char16_t Unit(size_t at) const;

  std::string_view bytes_;
  SourceEncoding encoding_;
  size_t at_ = 0;
  int lineNumber_ = 0;
  std::string error_;
};

// The character of a cp1252 byte 0x80..0x9F; 0 for the five bytes the code page leaves
// undefined (and for any other byte).
char32_t Cp1252HighCharacter(uint8_t b);

// Splits the manuscript into lines (LF, CR LF or a lone CR end a line) and decodes each to
// characters; a leading byte-order mark is dropped. Decoding stops at the first bad byte.
SourceText DecodeSourceText(std::string_view bytes, SourceEncoding encoding);

}  // namespace reader
