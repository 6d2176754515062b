#include "volume/line_character_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Table look-ups 16 or 32 bytes at once, chosen at run time where the processor has SSSE3 or
// AVX2.
#if defined(__x86_64__) && defined(__GNUC__)
#define READER_TABLE_LOOKUPS 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define READER_TABLE_LOOKUPS 0
#endif

#include "volume/line_bytes.h"

namespace reader {

namespace {

// The stored bytes, in kSamplePieces pieces spread over the text blocks, that tell which
// characters are rare in the volume's lines.
constexpr size_t kSampleSize = 4096;
constexpr size_t kSamplePieces = 16;
// The filter is used when at most this share of the sample's lines passes its checks: sifting
// the lines costs little, but decoding the lines that pass in pieces costs more than decoding
// them all together.
constexpr double kWorthSifting = 0.3;
// A further check is added when it rules out at least 1 / kWorthAnotherCheck of the sample's
// lines more: a check costs about what decoding that share of the lines costs.
constexpr size_t kWorthAnotherCheck = 25;
// A further check looks at the lines still passing one by one when fewer than 1 / kFewPassing
// of them are left, and at all the bytes at once otherwise.
constexpr size_t kFewPassing = 4;

// Bits from bit `from` on of the bit string, 64 of them, lowest first.
uint64_t BitsFrom(const uint8_t* bits, size_t from) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bits + from / 8, sizeof word);
  } else {
    for (size_t k = 0; k < 8; ++k) word |= uint64_t{bits[from / 8 + k]} << (8 * k);
  }
  return word >> (from % 8);
}

// Whether any of the bits first..end - 1 is set; the string has 8 bytes of room behind it. The
// bits of most lines are read in one step, without a branch.
bool AnyBit(const uint8_t* bits, size_t first, size_t end) {
  constexpr size_t kStep = 56;
  while (end - first > kStep) {
    if ((BitsFrom(bits, first) & ((uint64_t{1} << kStep) - 1)) != 0) return true;
    first += kStep;
  }
  return (BitsFrom(bits, first) & ((uint64_t{1} << (end - first)) - 1)) != 0;
}

// The lines (bit k for line k, from starts[k] - starts[0] to starts[k + 1] - starts[0]) that
// hold a set bit of the string of `size` bits, which has 8 bytes of room behind it. Found from
// the set bits, which are few, rather than from the lines.
uint64_t LinesWithBits(const uint8_t* bits, size_t size, const uint8_t* const* starts) {
  uint64_t lines = 0;
  size_t k = 0;
  for (size_t at = 0; at < size; at += 64) {
    uint64_t word = BitsFrom(bits, at);
    if (size - at < 64) word &= (uint64_t{1} << (size - at)) - 1;
    for (; word != 0; word &= word - 1) {
      const size_t bit = at + static_cast<size_t>(std::countr_zero(word));
      while (static_cast<size_t>(starts[k + 1] - starts[0]) <= bit) ++k;
      lines |= uint64_t{1} << k;
    }
  }
  return lines;
}

#if READER_TABLE_LOOKUPS
// A set's bitmap as two tables for look-ups: the low 4 bits of a byte pick a row (of low for
// bytes below 0x80, of high for the rest), its high 4 bits (less 8 in high) the bit in that row.
using Rows = uint8_t[2][16];

// The bit of a row that each value of a byte's high 4 bits picks.
alignas(16) constexpr uint8_t kBitOfColumn[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                  1, 2, 4, 8, 16, 32, 64, 128};

// The look-ups 16 bytes at once with SSSE3 and 32 bytes at once with AVX2, alike but for the
// registers' width: a set's rows in registers (Table), a step of bytes split for the look-ups
// (Bytes: their row indexes in the low and the high table, and the bit of their row), and the
// bytes of the step in the set (Members, bit k for byte k). A look-up gives 0 where the index
// has its top bit, so each table answers for its own half of the byte values.
struct Lanes16 {
  static constexpr size_t kWidth = 16;
  __attribute__((target("ssse3"))) static __m128i Load(const uint8_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  }
  struct Table {
    __attribute__((target("ssse3"))) explicit Table(const Rows& rows)
        : low(Load(rows[0])), high(Load(rows[1])) {}
    __m128i low, high;
  };
  struct Bytes {
    __attribute__((target("ssse3"))) explicit Bytes(const uint8_t* from) : Bytes(Load(from)) {}
    __attribute__((target("ssse3"))) explicit Bytes(__m128i bytes)
        : low(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0x8F)))),
          high(_mm_xor_si128(low, _mm_set1_epi8(static_cast<char>(0x80)))),
          bit(_mm_shuffle_epi8(Load(kBitOfColumn),
                               _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F)))) {}
    __m128i low, high, bit;
  };
  __attribute__((target("ssse3"))) static uint32_t Members(const Table& t, const Bytes& b) {
    const __m128i row =
        _mm_or_si128(_mm_shuffle_epi8(t.low, b.low), _mm_shuffle_epi8(t.high, b.high));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(row, b.bit), b.bit)));
  }
};

struct Lanes32 {
  static constexpr size_t kWidth = 32;
  // 16 bytes in both halves.
  __attribute__((target("avx2"))) static __m256i Twice(const uint8_t* from) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  }
  struct Table {
    __attribute__((target("avx2"))) explicit Table(const Rows& rows)
        : low(Twice(rows[0])), high(Twice(rows[1])) {}
    __m256i low, high;
  };
  struct Bytes {
    __attribute__((target("avx2"))) explicit Bytes(const uint8_t* from)
        : Bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))) {}
    __attribute__((target("avx2"))) explicit Bytes(__m256i bytes)
        : low(_mm256_and_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x8F)))),
          high(_mm256_xor_si256(low, _mm256_set1_epi8(static_cast<char>(0x80)))),
          bit(_mm256_shuffle_epi8(Twice(kBitOfColumn), _mm256_and_si256(_mm256_srli_epi16(bytes, 4),
                                                                        _mm256_set1_epi8(0x0F)))) {}
    __m256i low, high, bit;
  };
  __attribute__((target("avx2"))) static uint32_t Members(const Table& t, const Bytes& b) {
    const __m256i row =
        _mm256_or_si256(_mm256_shuffle_epi8(t.low, b.low), _mm256_shuffle_epi8(t.high, b.high));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, b.bit), b.bit)));
  }
};

// The bits of the bytes begin[0] .. begin[size - 1], a step of Lanes::kWidth bytes at a time.
// For a pair, a byte's bit needs the bit of the byte before it among the ends, carried from one
// step to the next; the first byte has none before it. Writes the bits up to the next multiple
// of the width and gives how many bytes it did: all of them.
template <class Lanes, bool kPair>
size_t MarkBytesIn(const Rows& withinRows, const Rows& endRows, const Rows& startRows,
                   const uint8_t* begin, size_t size, uint8_t* bits) {
  constexpr size_t kWidth = Lanes::kWidth;
  // The tables in registers before the loop: the bits written could alias the rows.
  const typename Lanes::Table within(withinRows), ends(endRows), starts(startRows);
  // The last bytes from a copy with room behind them; the bits past the end are not used.
  uint8_t last[kWidth] = {};
  uint32_t endBefore = 0;  // bit 0: the byte before the step ends the pair's first character
  size_t i = 0;
  for (; i < size; i += kWidth) {
    const uint8_t* from = begin + i;
    if (size - i < kWidth) {
      std::memcpy(last, from, size - i);
      from = last;
    }
    const typename Lanes::Bytes bytes(from);
    uint32_t mask = Lanes::Members(within, bytes);
    if constexpr (kPair) {
      const uint32_t ending = Lanes::Members(ends, bytes);
      mask |= (ending << 1 | endBefore) & Lanes::Members(starts, bytes);
      endBefore = ending >> (kWidth - 1);
    }
    std::memcpy(bits + i / 8, &mask, kWidth / 8);  // little-endian: the low bytes
  }
  return i;
}

// Each form is one function with the loop and the look-ups inlined into it (flatten). The
// look-ups carry their processor's instructions (target) and the loop shared by both forms does
// not: inlined on its own, the loop could not take them in.
template <bool kPair>
__attribute__((target("ssse3"), flatten)) size_t MarkBytesSsse3(const Rows& within,
                                                                const Rows& ends,
                                                                const Rows& starts,
                                                                const uint8_t* begin, size_t size,
                                                                uint8_t* bits) {
  return MarkBytesIn<Lanes16, kPair>(within, ends, starts, begin, size, bits);
}

template <bool kPair>
__attribute__((target("avx2"), flatten)) size_t MarkBytesAvx2(const Rows& within, const Rows& ends,
                                                              const Rows& starts,
                                                              const uint8_t* begin, size_t size,
                                                              uint8_t* bits) {
  return MarkBytesIn<Lanes32, kPair>(within, ends, starts, begin, size, bits);
}

// The highest level of this processor, asked of CPUID directly: the compiler's run-time CPU
// model (__builtin_cpu_supports) would link 4.5 KB of code into every start. AVX2 needs the
// system to keep the wide registers too: OSXSAVE, with XCR0 holding the SSE and AVX state.
LineCharacterFilter::Level LevelOfProcessor() {
  using Level = LineCharacterFilter::Level;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSSE3) == 0) return Level::kSse2;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return Level::kSsse3;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return Level::kSsse3;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 || (b & bit_AVX2) == 0) return Level::kSsse3;
  return Level::kAvx2;
}
#endif

}  // namespace

LineCharacterFilter::LineCharacterFilter(std::string_view pattern, const Volume& volume)
    : LineCharacterFilter(pattern, volume, ProcessorLevel()) {}

LineCharacterFilter::LineCharacterFilter(std::string_view pattern, const Volume& volume,
                                         Level highest)
    : level_(std::min(highest, ProcessorLevel())) {
  ChooseChecks(pattern, volume, level_ >= Level::kSsse3);
}

LineCharacterFilter::Level LineCharacterFilter::ProcessorLevel() {
#if READER_TABLE_LOOKUPS
  static const Level level = LevelOfProcessor();
  return level;
#elif defined(__SSE2__)
  return Level::kSse2;
#else
  return Level::kPortable;
#endif
}

void LineCharacterFilter::ByteSet::Add(uint8_t v) {
  if (Has(v)) return;
  if (count < kMaxValues) values[count] = v;
  ++count;
  member[v / 8] = static_cast<uint8_t>(member[v / 8] | 1 << (v % 8));
  uint8_t& row = rows[v >> 7][v & 15];
  row = static_cast<uint8_t>(row | 1 << ((v >> 4) & 7));
}

// The candidates are the pattern's distinct pairs of adjacent characters (with table look-ups
// only) and its distinct characters (without them, only those that few byte values produce), up
// to 64. Each line of the sample gets a bit for each candidate, set when the candidate's check
// holds at one of its stored bytes; then the checks are chosen one by one, each the candidate
// that leaves the fewest of the sample's lines passing with the checks chosen before it (a
// character rather than a pair that leaves as many), while they compare with at most
// kMaxValues values in all where values are compared one by one.
void LineCharacterFilter::ChooseChecks(std::string_view pattern, const Volume& volume,
                                       bool anyCount) {
  const ByteTable& table = ByteTableFor(volume.header.phraseCoded() != 0, false, true);
  constexpr size_t kMaxCandidates = 64;
  // Candidate k is bit k: the pairs by their first and second characters, the characters alone.
  uint64_t pairFirst[256] = {};
  uint64_t pairSecond[256] = {};
  uint64_t single[256] = {};
  uint64_t pairs = 0;
  size_t candidates = 0;
  for (size_t i = 0; anyCount && i + 1 < pattern.size() && candidates < kMaxCandidates; ++i) {
    if (pattern.find(pattern.substr(i, 2)) < i) continue;
    pairFirst[static_cast<uint8_t>(pattern[i])] |= uint64_t{1} << candidates;
    pairSecond[static_cast<uint8_t>(pattern[i + 1])] |= uint64_t{1} << candidates;
    pairs |= uint64_t{1} << candidates++;
  }
  for (size_t i = 0; i < pattern.size() && candidates < kMaxCandidates; ++i) {
    if (pattern.find(pattern[i]) < i) continue;
    single[static_cast<uint8_t>(pattern[i])] |= uint64_t{1} << candidates++;
  }
  // For each byte value, the candidates whose check holds at it within its own text, those
  // whose first character it ends and those whose second character it starts. Bytes without
  // text stand between the characters of a pair without a trace: such a byte counts as ending
  // the first and as starting the second. A CR ends the line.
  uint64_t withinBits[256] = {};
  uint64_t endBits[256] = {};
  uint64_t startBits[256] = {};
  for (int b = 0; b < 256; ++b) {
    const ByteEntry& entry = table[static_cast<size_t>(b)];
    const auto* text = reinterpret_cast<const uint8_t*>(entry.text);
    const size_t length = entry.textLength;
    for (size_t j = 0; j < length; ++j) {
      withinBits[b] |= single[text[j]];
      if (j + 1 < length) withinBits[b] |= pairFirst[text[j]] & pairSecond[text[j + 1]];
    }
    if (length > 0) {
      endBits[b] = pairFirst[text[length - 1]];
      startBits[b] = pairSecond[text[0]];
    } else if (b != kLineEnd) {
      endBits[b] = startBits[b] = pairs;
    }
  }
  // The values each candidate compares with, where they are compared one by one.
  size_t valueCount[kMaxCandidates] = {};
  for (const uint64_t bits : withinBits)
    for (uint64_t left = bits; left != 0; left &= left - 1) ++valueCount[std::countr_zero(left)];
  uint64_t usable = 0;
  for (size_t k = 0; k < candidates; ++k)
    if (anyCount || valueCount[k] <= kMaxValues) usable |= uint64_t{1} << k;
  if (usable == 0) return;

  std::vector<uint64_t> lines;  // the candidates that hold in each line of the sample
  // The whole lines in kSamplePieces pieces spread over the text blocks.
  const int blocks = BlocksInImage(volume.image);
  for (size_t piece = 0; piece < kSamplePieces; ++piece) {
    const BlockBytes block = BlockBytesOf(volume.image, 1 + static_cast<int>(piece) % blocks);
    if (block.end <= block.begin) continue;
    const auto blockSize = static_cast<size_t>(block.end - block.begin);
    const size_t at =
        blockSize * (piece / static_cast<size_t>(blocks)) /
        ((kSamplePieces + static_cast<size_t>(blocks) - 1) / static_cast<size_t>(blocks));
    const uint8_t* p = block.begin + at;
    const uint8_t* const end = block.begin + std::min(blockSize, at + kSampleSize / kSamplePieces);
    while (p < end && *p != kLineEnd) ++p;  // the end of a line begun before the piece
    uint64_t line = 0;
    uint64_t ending = 0;  // the pairs whose first character the byte before ends
    for (++p; p < end; ++p) {
      line |= withinBits[*p] | (ending & startBits[*p]);
      ending = endBits[*p];
      if (*p == kLineEnd) {
        lines.push_back(line);
        line = 0;
      }
    }
  }
  const auto passing = [&lines](uint64_t required) {
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [required](uint64_t l) { return (l & required) == required; }));
  };
  const auto isPair = [pairs](size_t k) { return ((pairs >> k) & 1) != 0; };
  uint64_t chosen = 0;
  size_t values = 0;
  size_t pass = lines.size();
  while (checkCount_ < kMaxChecks) {
    size_t best = candidates;
    size_t bestPass = pass;
    for (size_t k = 0; k < candidates; ++k) {
      const uint64_t bit = uint64_t{1} << k;
      if ((chosen & bit) != 0 || (usable & bit) == 0 ||
          (!anyCount && values + valueCount[k] > kMaxValues))
        continue;
      const size_t p = passing(chosen | bit);
      // Of the checks that leave as few lines, a character's: one look-up per byte, not three.
      if (best == candidates || p < bestPass || (p == bestPass && isPair(best) && !isPair(k))) {
        best = k;
        bestPass = p;
      }
    }
    // A further check is worth its time only when it rules out enough more of the sample.
    if (best == candidates ||
        (checkCount_ > 0 && (pass - std::min(pass, bestPass)) * kWorthAnotherCheck < lines.size()))
      break;
    Check& check = checks_[checkCount_++];
    check = Check{};
    check.pair = isPair(best);
    for (int b = 0; b < 256; ++b) {
      const auto v = static_cast<uint8_t>(b);
      if ((withinBits[b] >> best) & 1) check.within.Add(v);
      if ((endBits[b] >> best) & 1) check.ends.Add(v);
      if ((startBits[b] >> best) & 1) check.starts.Add(v);
    }
    chosen |= uint64_t{1} << best;
    values += valueCount[best];
    pass = bestPass;
  }
  if (!lines.empty() &&
      static_cast<double>(pass) > kWorthSifting * static_cast<double>(lines.size()))
    checkCount_ = 0;
}

void LineCharacterFilter::MarkBytes(const Check& check, const uint8_t* begin, size_t size,
                                    uint8_t* bits, Level level) {
  size_t i = 0;
#if READER_TABLE_LOOKUPS
  if (level >= Level::kSsse3) {
    const auto form = level >= Level::kAvx2
                          ? (check.pair ? MarkBytesAvx2<true> : MarkBytesAvx2<false>)
                          : (check.pair ? MarkBytesSsse3<true> : MarkBytesSsse3<false>);
    i = form(check.within.rows, check.ends.rows, check.starts.rows, begin, size, bits);
  }
#endif
#if defined(__SSE2__)
  if (level >= Level::kSse2 && !check.pair && check.within.count <= kMaxValues) {
    __m128i values[kMaxValues];
    for (size_t k = 0; k < check.within.count; ++k)
      values[k] = _mm_set1_epi8(static_cast<char>(check.within.values[k]));
    for (; i + 16 <= size; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
      __m128i hits = _mm_setzero_si128();
      for (size_t k = 0; k < check.within.count; ++k)
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, values[k]));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      bits[i / 8] = static_cast<uint8_t>(mask);
      bits[i / 8 + 1] = static_cast<uint8_t>(mask >> 8);
    }
  }
#endif
  for (; i < size; i += 8) {
    uint8_t byte = 0;
    for (size_t k = 0; k < 8 && i + k < size; ++k) {
      const uint8_t b = begin[i + k];
      byte = static_cast<uint8_t>(byte | static_cast<unsigned>(check.within.Has(b)) << k);
    }
    bits[i / 8] = byte;
  }
}

uint64_t LineCharacterFilter::Sift(const uint8_t* const* starts, size_t count) const {
  static_assert(kMaxSiftLines <= 64, "a line's bit in one 64-bit word");
  const uint64_t all = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  if (count == 0 || count > kMaxSiftLines || checkCount_ == 0) return all;
  const uint8_t* const begin = starts[0];
  const auto size = static_cast<size_t>(starts[count] - begin);
  if (size > kTextBlockSize) return all;
  // One bit per stored byte, and 8 bytes of room for reading them 64 at a time.
  uint8_t bits[kTextBlockSize / 8 + 16];
  const auto mark = [&](const Check& check, const uint8_t* from, size_t bytes) {
    MarkBytes(check, from, bytes, bits, level_);
    std::fill(bits + (bytes + 7) / 8, bits + (bytes + 7) / 8 + 8, uint8_t{0});
  };
  uint64_t passing = all;  // the lines that passed every check so far
  for (size_t c = 0; c < checkCount_ && passing != 0; ++c) {
    // The bytes of all the lines at once, or of the few lines still passing one by one.
    if (passing == all || static_cast<size_t>(std::popcount(passing)) * kFewPassing >= count) {
      mark(checks_[c], begin, size);
      passing &= LinesWithBits(bits, size, starts);
      continue;
    }
    for (uint64_t left = passing; left != 0; left &= left - 1) {
      const int k = std::countr_zero(left);
      const auto bytes = static_cast<size_t>(starts[k + 1] - starts[k]);
      mark(checks_[c], starts[k], bytes);
      if (!AnyBit(bits, 0, bytes)) passing &= ~(uint64_t{1} << k);
    }
  }
  return passing;
}

}  // namespace reader
