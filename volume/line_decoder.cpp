#include "volume/line_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "volume/line_bytes.h"
#include "volume/volume.h"

namespace reader {

namespace {

// The per-line decoding is small and runs once per line of a search: it is inlined into each
// caller so that none of them pays a call for it.
#if defined(__GNUC__)
#define READER_DECODE_INLINE inline __attribute__((always_inline))
#else
#define READER_DECODE_INLINE inline
#endif
// The four loads and four stores of a half word are unrolled at every optimisation level (GCC
// leaves them as loops at -O2, through arrays on the stack).
#if defined(__clang__)
#define READER_UNROLL _Pragma("clang loop unroll(full)")
#elif defined(__GNUC__)
#define READER_UNROLL _Pragma("GCC unroll 4")
#else
#define READER_UNROLL
#endif

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Whether some byte of the word is below kControlCodesBelow: CR, TAB and the markup codes are
// among them, and any such byte sends the word through the table (a false alarm costs only time).
inline bool HasControlByte(uint64_t w) {
  return ((w - kOnes * kControlCodesBelow) & ~w & kHighs) != 0;
}

// 0x80 in the first CR byte of the word (and perhaps in bytes after it), nothing before it.
inline uint64_t LineEnds(uint64_t w) {
  const uint64_t x = w ^ (kOnes * kLineEnd);
  return (x - kOnes) & ~x & kHighs;
}

// a to z of the word become A to Z; bytes from 0x80 up stay.
inline uint64_t UpperCaseWord(uint64_t w) {
  const uint64_t low7 = w & ~kHighs;
  const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
  const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
  const uint64_t lower = fromA & ~pastZ & ~w & kHighs;
  return w - (lower >> 2);
}

// The decoded text of every byte value in the form the decoder copies: 8 bytes of text per
// value and the lengths apart, each reached with one indexed load.
struct TextTable {
  uint64_t text[256];
  uint8_t length[256];
};

TextTable TextTableOf(const ByteTable& from) {
  TextTable to;
  for (int b = 0; b < 256; ++b) {
    std::memcpy(&to.text[b], from[b].text, sizeof to.text[b]);
    to.length[b] = from[b].textLength;
  }
  return to;
}

// Each table is made when it is first asked for: the first screen needs none of them.
template <bool kPhraseMode, bool kKeepMarkup, bool kUpperCase>
const TextTable& TextTableOf() {
  static const TextTable table = TextTableOf(ByteTableFor(kPhraseMode, kKeepMarkup, kUpperCase));
  return table;
}

const TextTable& TextTableFor(bool phraseMode, bool keepMarkup, bool upperCase) {
  return ForTableFlags(phraseMode, keepMarkup, upperCase,
                       []<bool kPhrase, bool kKeep, bool kUpper>() -> const TextTable& {
                         return TextTableOf<kPhrase, kKeep, kUpper>();
                       });
}

// Room for the cut at 255 plus one word taken through the table (8 slots of 8 bytes).
constexpr size_t kBufferSize = kMaxLineText + 8 * sizeof(uint64_t);

// Eight bytes through the table: copy the whole 8-byte slot of each, advance by its decoded
// length. Tabs, phrases and kept or dropped markup cost the same and need no branch of their
// own. All eight slots are read before the first is written: the written text could alias the
// tables as far as the compiler knows, and reads kept behind the writes would make each byte
// wait for the one before it.
inline char* ExpandHalf(char* out, const TextTable& table, const uint8_t* bytes) {
  uint64_t text[4];
  size_t length[4];
  READER_UNROLL
  for (int i = 0; i < 4; ++i) {
    text[i] = table.text[bytes[i]];
    length[i] = table.length[bytes[i]];
  }
  READER_UNROLL
  for (int i = 0; i < 4; ++i) {
    std::memcpy(out, &text[i], sizeof text[i]);
    out += length[i];
  }
  return out;
}

inline char* ExpandWord(char* out, const TextTable& table, const uint8_t* bytes) {
  return ExpandHalf(ExpandHalf(out, table, bytes), table, bytes + 4);
}

// One byte through the table, for the few bytes a line's end leaves outside whole words.
inline char* Expand(char* out, const TextTable& table, uint8_t b) {
  std::memcpy(out, &table.text[b], sizeof table.text[b]);
  return out + table.length[b];
}

// The word with its first CR and every byte after it made CRs, which the tables expand to
// nothing: the line's last word then goes through the table like any other.
inline uint64_t CutAtLineEnd(uint64_t w, uint64_t ends) {
  const uint64_t before = ((ends & (0 - ends)) - 1) & kHighs;  // bit 7 of each byte before it
  const uint64_t keep = (before >> 7) * 0xFF;
  return (w & keep) | (~keep & (kOnes * kLineEnd));
}

// One pass over the stored bytes, a word of 8 at a time while the line goes on. In a line
// without phrase codes a word of plain bytes is copied whole; other words go through the table
// without a test per byte, the word that holds the CR too.
template <bool kUpperCase, bool kPlain>
READER_DECODE_INLINE size_t DecodeStoredBytes(const StoredLine& line, const TextTable& table,
                                              char* buffer) {
  const uint8_t* p = line.begin;
  const uint8_t* const end = line.end;
  char* out = buffer;
  char* const limit = buffer + kMaxLineText;
  while (out < limit && end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (kPlain && !HasControlByte(w)) {
      if constexpr (kUpperCase) w = UpperCaseWord(w);
      std::memcpy(out, &w, 8);
      out += 8;
      p += 8;
      continue;
    }
    const uint64_t ends = LineEnds(w);
    if (ends != 0) {
      if constexpr (std::endian::native != std::endian::little) break;
      uint8_t last[8];
      const uint64_t cut = CutAtLineEnd(w, ends);
      std::memcpy(last, &cut, sizeof last);
      return static_cast<size_t>(ExpandWord(out, table, last) - buffer);
    }
    out = ExpandWord(out, table, p);
    p += 8;
  }
  while (out < limit && p < end && *p != kLineEnd) out = Expand(out, table, *p++);
  return static_cast<size_t>(out - buffer);
}

// The loop above made once for lines with phrase codes and once for lines without.
template <bool kUpperCase>
READER_DECODE_INLINE size_t DecodeStoredLine(const StoredLine& line, const TextTable& table,
                                             char* buffer) {
  return line.phraseMode ? DecodeStoredBytes<kUpperCase, false>(line, table, buffer)
                         : DecodeStoredBytes<kUpperCase, true>(line, table, buffer);
}

}  // namespace

void DecodeLineText(const Volume& volume, VolumeView& state, uint16_t n, std::string& text,
                    bool keepMarkup) {
  text.clear();
  if (text.capacity() < kMaxLineText) text.reserve(kMaxLineText);
  if (n == 0 || n > state.lineCount) return;
  const StoredLine line = LocateLine(volume, state, n);
  char buffer[kBufferSize];
  const size_t length =
      DecodeStoredLine<false>(line, TextTableFor(line.phraseMode, keepMarkup, false), buffer);
  text.assign(buffer, std::min(length, kMaxLineText));
}

UpperCaseLineReader::UpperCaseLineReader(const Volume& volume, VolumeView& state)
    : volume_(volume),
      state_(state),
      phraseCoded_(volume.header.phraseCoded() != 0),
      tables_{&TextTableFor(false, false, true), &TextTableFor(true, false, true)} {}

// BlockOfLine, keeping the range of its first test for the block it chose. A block it chooses
// is one the image holds and follows no 0 word, so while activeBlock is that block BlockOfLine
// gives it at once to a line in that range, and so does Select.
void UpperCaseLineReader::SelectAgain(uint16_t n) {
  const int block = BlockOfLine(volume_, state_.activeBlock, n);
  state_.activeBlock = static_cast<uint8_t>(block);
  const ManuscriptHeader& h = volume_.header;
  const auto lastOf = [&h](int k) { return h.Word(header_layout::kBlockLastLine + 2 * (k - 1)); };
  block_ = block;
  last_ = lastOf(block);
  before_ = block == 1 ? 0 : lastOf(block - 1);
  const BlockBytes bytes = BlockBytesOf(volume_.image, block);
  start_ = bytes.begin;
  end_ = bytes.end;
}

std::string_view UpperCaseLineReader::Decode(uint16_t n, LineTextBuffer& buffer) {
  static_assert(sizeof buffer.bytes >= kBufferSize);
  if (n == 0 || n > state_.lineCount) return {};
  Select(n);
  const StoredLine line = LineInBlock(volume_.header, {start_, end_}, phraseCoded_, n);
  const size_t length = DecodeStoredLine<true>(
      line, *static_cast<const TextTable*>(tables_[line.phraseMode]), buffer.bytes);
  return {buffer.bytes, std::min(length, kMaxLineText)};
}

}  // namespace reader
