#include <algorithm>
#include <cstring>

#include "manuscript/line_bytes.h"
#include "manuscript/volume.h"

namespace reader {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Whether some byte of the word is below 18: CR, TAB and the markup codes are among them, and
// any such byte sends the word through the table (a false alarm costs only time).
inline bool HasByteBelow18(uint64_t w) {
  return ((w - kOnes * 18) & ~w & kHighs) != 0;
}

inline bool HasLineEnd(uint64_t w) {
  const uint64_t x = w ^ (kOnes * kLineEnd);
  return ((x - kOnes) & ~x & kHighs) != 0;
}

// a to z of the word become A to Z; bytes from 0x80 up stay.
inline uint64_t UpperCaseWord(uint64_t w) {
  const uint64_t low7 = w & ~kHighs;
  const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
  const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
  const uint64_t lower = fromA & ~pastZ & ~w & kHighs;
  return w - (lower >> 2);
}

// Room for the cut at 255 plus one word taken through the table (8 slots of 8 bytes).
constexpr size_t kBufferSize = kMaxLineText + 8 * sizeof(ByteEntry::text);

// One byte through the table: copy its whole 8-byte slot, advance by its decoded length. Tabs,
// phrases and kept or dropped markup cost the same and need no branch of their own.
inline char* Expand(char* out, const ByteEntry* table, uint8_t b) {
  std::memcpy(out, table[b].text, sizeof table[b].text);
  return out + table[b].textLength;
}

// One pass over the stored bytes, a word of 8 at a time while the line goes on. In a line
// without phrase codes a word of plain bytes is copied whole; other words go through the table
// without a test per byte; the word that holds the CR goes byte by byte.
template <bool kUpperCase>
size_t DecodeStoredLine(const StoredLine& line, const ByteEntry* table, char* buffer) {
  const uint8_t* p = line.begin;
  const uint8_t* const end = line.end;
  const bool plain = !line.phraseMode;
  char* out = buffer;
  char* const limit = buffer + kMaxLineText;
  while (out < limit && end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (plain && !HasByteBelow18(w)) {
      if constexpr (kUpperCase) w = UpperCaseWord(w);
      std::memcpy(out, &w, 8);
      out += 8;
      p += 8;
      continue;
    }
    if (HasLineEnd(w)) break;
    for (int i = 0; i < 8; ++i) out = Expand(out, table, p[i]);
    p += 8;
  }
  while (out < limit && p < end && *p != kLineEnd) out = Expand(out, table, *p++);
  return static_cast<size_t>(out - buffer);
}

}  // namespace

void DecodeLineText(const Volume& volume, ReaderState& state, uint16_t n, std::string& text,
                    bool keepMarkup) {
  text.clear();
  if (text.capacity() < kMaxLineText) text.reserve(kMaxLineText);
  if (n == 0 || n > state.lineCount) return;
  const StoredLine line = LocateLine(volume, state, n);
  char buffer[kBufferSize];
  const size_t length =
      DecodeStoredLine<false>(line, ByteTableFor(line.phraseMode, keepMarkup).data(), buffer);
  text.assign(buffer, std::min(length, kMaxLineText));
}

std::string_view DecodeLineTextUpperCase(const Volume& volume, ReaderState& state, uint16_t n,
                                         LineTextBuffer& buffer) {
  static_assert(sizeof buffer.bytes >= kBufferSize);
  if (n == 0 || n > state.lineCount) return {};
  const StoredLine line = LocateLine(volume, state, n);
  const size_t length =
      DecodeStoredLine<true>(line, ByteTableFor(line.phraseMode, false, true).data(), buffer.bytes);
  return {buffer.bytes, std::min(length, kMaxLineText)};
}

}  // namespace reader
