#include "volume/line_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The upper-case tables without markup in which a CR stays a CR: for decoding a run of lines
// in one pass, their texts parted by the CRs.
struct RunTables {
  RunTables() {
    for (int phrase = 0; phrase < 2; ++phrase) {
      tables[phrase] = TextTableFor(phrase, false, true);
      tables[phrase].text[kLineEnd] = kLineEnd;
      tables[phrase].length[kLineEnd] = 1;
    }
  }
  TextTable tables[2];
};

const TextTable& RunTableFor(bool phraseMode) {
  static const RunTables all;
  return all.tables[phraseMode];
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
  return {buffer.bytes, DecodeInto(n, buffer.bytes)};
}

size_t UpperCaseLineReader::DecodeInto(uint16_t n, char* out) {
  static_assert(kRoom >= kBufferSize);
  if (n == 0 || n > state_.lineCount) return 0;
  Select(n);
  const StoredLine line = LineInBlock(volume_.header, {start_, end_}, phraseCoded_, n);
  const size_t length =
      DecodeStoredLine<true>(line, *static_cast<const TextTable*>(tables_[line.phraseMode]), out);
  return std::min(length, kMaxLineText);
}

// The lines' stored bytes must lie one after another in one block, each line ending with the
// CR before the next one's first byte, none a literal line: then decoding the bytes from the
// first line's start to the last line's CR in one pass, each CR kept, gives the texts one by one
// decoding gives, parted by CRs, as long as there is no other CR among them and no text passes
// 255 characters. The first part is checked here, the rest by SplitRun.
size_t UpperCaseLineReader::DecodeRun(uint16_t first, uint16_t last, char* out, size_t room,
                                      const LineCharacterFilter* filter) {
  const uint8_t savedBlock = state_.activeBlock;
  const auto noRun = [&] {
    state_.activeBlock = savedBlock;
    return kNoRun;
  };
  if (first == 0 || first > last || last > state_.lineCount || room < 2 * kRoom) return noRun();
  const auto offsetOf = [this](uint32_t n) {
    return volume_.header.Word(header_layout::kLineIndex + 2 * (n - 1));
  };
  Select(first);
  const int block = block_;
  const ptrdiff_t blockSize = end_ - start_;
  // Select does nothing for the lines of the range it keeps for the block; past it, each line
  // is selected as Decode would select it.
  const bool inRange = last <= last_;
  uint16_t previous = 0;
  for (uint32_t n = first; n <= last; ++n) {
    if (!inRange) Select(static_cast<uint16_t>(n));
    const uint16_t offset = offsetOf(n);
    if (block_ != block || offset >= blockSize) return noRun();
    if (phraseCoded_ && start_[offset] == kLiteralMarker) return noRun();
    if (n > first && (offset <= previous || start_[offset - 1] != kLineEnd)) return noRun();
    previous = offset;
  }
  const uint8_t* const begin = start_ + offsetOf(first);
  const auto* lastEnd = static_cast<const uint8_t*>(
      std::memchr(start_ + previous, kLineEnd, static_cast<size_t>(end_ - (start_ + previous))));
  if (lastEnd == nullptr) return noRun();
  const uint8_t* const regionEnd = lastEnd + 1;

  // The bytes in passes over the lines the filter keeps, each line with its CR; a run that
  // would not fit is left to the caller.
  const TextTable& table = RunTableFor(phraseCoded_);
  char* o = out;
  char* const limit = out + room - kRoom;
  const auto expand = [&](const uint8_t* p, const uint8_t* const to) {
    while (to - p >= 8 && o < limit) {
      o = ExpandWord(o, table, p);
      p += 8;
    }
    while (p < to && o < limit) o = Expand(o, table, *p++);
    return p == to;
  };
  const uint8_t* pending = begin;  // the lines not yet decoded start here
  if (filter != nullptr && filter->active()) {
    // The lines sifted a group at a time; each line left out is its CR alone.
    constexpr uint32_t kGroup = LineCharacterFilter::kMaxSiftLines;
    static_assert(kGroup < kRoom, "a group's CRs fit in the margin");
    const uint8_t* starts[kGroup + 1];
    for (uint32_t group = first; group <= last; group += kGroup) {
      const uint32_t count = std::min(kGroup, last - group + 1);
      for (uint32_t k = 0; k < count; ++k) starts[k] = start_ + offsetOf(group + k);
      starts[count] = group + count <= last ? start_ + offsetOf(group + count) : regionEnd;
      uint32_t next = 0;  // the first line of the group not yet written
      const auto leaveOut = [&](uint32_t to) {
        if (o >= limit) return false;
        std::memset(o, kLineEnd, to - next);
        o += to - next;
        return true;
      };
      for (uint64_t kept = filter->Sift(starts, count); kept != 0; kept &= kept - 1) {
        const auto k = static_cast<uint32_t>(std::countr_zero(kept));
        if (!leaveOut(k) || !expand(starts[k], starts[k + 1])) return noRun();
        next = k + 1;
      }
      if (!leaveOut(count)) return noRun();
    }
    pending = regionEnd;
  }
  if (!expand(pending, regionEnd)) return noRun();
  return static_cast<size_t>(o - out);
}

bool UpperCaseLineReader::SplitRun(const char* run, size_t size, size_t lines, uint16_t* starts) {
  size_t count = 0;
  size_t at = 0;  // where the current text starts
  const auto lineEndAt = [&](size_t end) {
    if (count == lines || end - at > kMaxLineText) return false;
    starts[count++] = static_cast<uint16_t>(at);
    at = end + 1;
    return true;
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8(static_cast<char>(kLineEnd));
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + i));
    for (auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs)));
         ends != 0; ends &= ends - 1) {
      if (!lineEndAt(i + static_cast<size_t>(std::countr_zero(ends)))) return false;
    }
  }
#endif
  for (; i < size; ++i) {
    if (static_cast<uint8_t>(run[i]) == kLineEnd && !lineEndAt(i)) return false;
  }
  return count == lines && at == size;
}

}  // namespace reader
