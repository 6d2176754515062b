#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "manuscript/volume.h"

namespace reader {

// What one stored byte of a line is, for drawing and for decoding.
enum class ByteKind : uint8_t {
  kCharacter,
  kEnd,
  kTab,
  kHighlightOn,
  kHighlightOff,
  kHidden,
  kPhrase
};

// One entry per byte value. `text` holds what the byte becomes in decoded text, padded to 8
// bytes so a decoder can copy the whole slot and advance by `textLength`.
struct alignas(16) ByteEntry {
  char text[8];
  uint8_t textLength;  // characters in decoded text (markup: 1 kept, 0 dropped)
  uint8_t width;       // screen columns (markup and the hidden mark take none)
  ByteKind kind;
};

using ByteTable = std::array<ByteEntry, 256>;

// The table for a line that is phrase-coded (a phrase-coded volume, not a literal line) or not,
// with the highlight codes kept in the text or dropped. Built once from kPhraseTable.
const ByteTable& ByteTableFor(bool phraseMode, bool keepMarkup);

inline constexpr uint8_t kLineEnd = 13;
inline constexpr uint8_t kLiteralMarker = 1;
inline constexpr size_t kMaxLineText = 255;

// The stored bytes of one line: from its first byte (the literal marker skipped) to the end of
// its text block, or of the image when that ends first. The line ends at the first CR.
struct StoredLine {
  const uint8_t* begin;
  const uint8_t* end;
  bool phraseMode;  // phrase codes stand for table entries in this line
};

// Selects the block of line n (1..lineCount) and locates the line's bytes.
StoredLine LocateLine(const Volume& volume, ReaderState& state, uint16_t n);

}  // namespace reader
