#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {

// The plain text of line n, at most 255 characters: tabs as 8 blanks, phrases expanded, markup
// codes kept or dropped, "~" kept. Empty when n > lineCount. text keeps its capacity.
void DecodeLineText(const Volume& volume, VolumeView& state, uint16_t n, std::string& text,
                    bool keepMarkup);

// Room for one decoded line and the decoder's working margin behind it.
struct LineTextBuffer {
  char bytes[320];
};

// The text the search compares, for lines read one after another: the UpperCase of
// DecodeLineText with markup dropped (a to z become A to Z), made in one pass. The reader keeps
// what it looked up for the text block of the last line, so the next line of the same block is
// found without going through the header again; each Decode leaves activeBlock as
// DecodeLineText leaves it. The header must not change while the reader is used.
class UpperCaseLineReader {
 public:
  UpperCaseLineReader(const Volume& volume, VolumeView& state);
  std::string_view Decode(uint16_t n, LineTextBuffer& buffer);

 private:
  // Makes the block of line n the activeBlock as BlockOfLine chooses it.
  void Select(uint16_t n) {
    if (state_.activeBlock != block_ || n > last_ || n <= before_) SelectAgain(n);
  }
  void SelectAgain(uint16_t n);

  const Volume& volume_;
  VolumeView& state_;
  bool phraseCoded_;
  int block_ = 0;        // the block the values below belong to; 0 before the first line
  uint16_t before_ = 0;  // lines before_ + 1 .. last_ are that range
  uint16_t last_ = 0;
  const uint8_t* start_ = nullptr;  // the block's bytes as the image holds them
  const uint8_t* end_ = nullptr;
  const void* tables_[2];  // the decoder's upper-case tables for plain and phrase-coded lines
};

}  // namespace reader
