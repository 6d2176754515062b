#include "manuscript/line_character_filter.h"
#include <cstdio>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Table look-ups 32 bytes at once, chosen at run time where the processor has AVX2.
#if defined(__x86_64__) && defined(__GNUC__)
#define READER_WIDE_LOOKUPS 1
#include <immintrin.h>
#else
#define READER_WIDE_LOOKUPS 0
#endif

#include "manuscript/line_bytes.h"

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
// No more checks are added once at most 1 / kEnoughLeftOut of the sample's lines pass.
constexpr size_t kEnoughLeftOut = 10;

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

#if READER_WIDE_LOOKUPS
// The bits of the bytes begin[0] .. begin[size - 1], 32 at a time, by the rows of the bitmap:
// the low 4 bits of a byte pick a row (of rows[0] for bytes below 0x80, of rows[1] for the
// rest), its high 4 bits (less 8 in rows[1]) the bit in that row. Writes the bits up to the next
// multiple of 32 and gives how many bytes it did: all of them.
__attribute__((target("avx2"))) size_t MarkBytesWide(const uint8_t (&rows)[2][16],
                                                     const uint8_t* begin, size_t size,
                                                     uint8_t* bits) {
  __m128i half[2];
  std::memcpy(half, rows, sizeof half);
  const __m256i low = _mm256_broadcastsi128_si256(half[0]);
  const __m256i high = _mm256_broadcastsi128_si256(half[1]);
  const __m256i bitOfColumn =
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                       32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i topBit = _mm256_set1_epi8(static_cast<char>(0x80));
  // The last bytes from a copy with room behind them; the bits past the end are not used.
  alignas(32) uint8_t last[32] = {};
  size_t i = 0;
  for (; i < size; i += 32) {
    const uint8_t* from = begin + i;
    if (size - i < 32) {
      std::memcpy(last, from, size - i);
      from = last;
    }
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    // A look-up gives 0 where the index has its top bit: each table answers for its own half.
    const __m256i index = _mm256_and_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x8F)));
    const __m256i row = _mm256_or_si256(_mm256_shuffle_epi8(low, index),
                                        _mm256_shuffle_epi8(high, _mm256_xor_si256(index, topBit)));
    const __m256i column = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i bit = _mm256_shuffle_epi8(bitOfColumn, column);
    const __m256i out = _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), _mm256_setzero_si256());
    const auto mask = ~static_cast<uint32_t>(_mm256_movemask_epi8(out));
    std::memcpy(bits + i / 8, &mask, sizeof mask);
  }
  return i;
}
#endif

}  // namespace

LineCharacterFilter::LineCharacterFilter(std::string_view pattern, const Volume& volume)
    : LineCharacterFilter(pattern, volume, WideLookUps()) {}

LineCharacterFilter::LineCharacterFilter(std::string_view pattern, const Volume& volume, bool wide)
    : wide_(wide && WideLookUps()) {
  ChooseChecks(pattern, volume, wide_);
}

bool LineCharacterFilter::WideLookUps() {
#if READER_WIDE_LOOKUPS
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// Each line of the sample gets a bit for each distinct character of the pattern (up to 64) that
// few byte values produce, set when its stored bytes produce it; then the checks are chosen one
// by one, each the character that leaves the fewest of the sample's lines passing with the
// checks chosen before it, while they compare with at most kMaxValues values in all.
void LineCharacterFilter::ChooseChecks(std::string_view pattern, const Volume& volume,
                                       bool anyCount) {
  const ByteTable& table = ByteTableFor(volume.header.phraseCoded() != 0, false, true);
  bool inPattern[256] = {};
  for (const char c : pattern) inPattern[static_cast<uint8_t>(c)] = true;
  Check producers[256] = {};  // the byte values that produce each character (count capped)
  for (int b = 0; b < 256; ++b) {
    for (size_t i = 0; i < table[b].textLength; ++i) {
      const auto c = static_cast<uint8_t>(table[b].text[i]);
      Check& check = producers[c];
      if (!inPattern[c] || (check.member[b / 8] & (1 << (b % 8))) != 0) continue;
      if (check.count < kMaxValues) check.values[check.count] = static_cast<uint8_t>(b);
      check.member[b / 8] = static_cast<uint8_t>(check.member[b / 8] | 1 << (b % 8));
      uint8_t& row = check.rows[b >> 7][b & 15];
      row = static_cast<uint8_t>(row | 1 << ((b >> 4) & 7));
      ++check.count;
    }
  }
  std::vector<const Check*> candidates;
  uint64_t bitOfValue[256] = {};
  for (int c = 0; c < 256 && candidates.size() < 64; ++c) {
    const Check& check = producers[c];
    if (!inPattern[c] || (check.count > kMaxValues && !anyCount)) continue;
    for (int b = 0; b < 256; ++b)
      if ((check.member[b / 8] & (1 << (b % 8))) != 0)
        bitOfValue[b] |= uint64_t{1} << candidates.size();
    candidates.push_back(&check);
  }
  if (candidates.empty()) return;

  std::vector<uint64_t> lines;  // the candidates each line of the sample produces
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
    for (++p; p < end; ++p) {
      line |= bitOfValue[*p];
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
  uint64_t chosen = 0;
  size_t values = 0;
  size_t pass = lines.size();
  while (checkCount_ < kMaxChecks && (checkCount_ == 0 || pass > lines.size() / kEnoughLeftOut)) {
    size_t best = candidates.size();
    size_t bestPass = pass;
    for (size_t k = 0; k < candidates.size(); ++k) {
      const uint64_t bit = uint64_t{1} << k;
      if ((chosen & bit) != 0 || (!anyCount && values + candidates[k]->count > kMaxValues))
        continue;
      const size_t p = passing(chosen | bit);
      if (best == candidates.size() || p < bestPass) {
        best = k;
        bestPass = p;
      }
    }
    // A check that rules out no more of the sample is not worth its time, once there is one.
    if (best == candidates.size() || (checkCount_ > 0 && bestPass >= pass)) break;
    checks_[checkCount_++] = *candidates[best];
    chosen |= uint64_t{1} << best;
    values += candidates[best]->count;
    pass = bestPass;
  }
  if (!lines.empty() &&
      static_cast<double>(pass) > kWorthSifting * static_cast<double>(lines.size()))
    checkCount_ = 0;
}

void LineCharacterFilter::MarkBytes(const Check& check, const uint8_t* begin, size_t size,
                                    uint8_t* bits, bool wide) {
  size_t i = 0;
#if READER_WIDE_LOOKUPS
  if (wide) i = MarkBytesWide(check.rows, begin, size, bits);
#else
  static_cast<void>(wide);
#endif
#if defined(__SSE2__)
  if (check.count <= kMaxValues) {
    __m128i values[kMaxValues];
    for (size_t k = 0; k < check.count; ++k)
      values[k] = _mm_set1_epi8(static_cast<char>(check.values[k]));
    for (; i + 16 <= size; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
      __m128i hits = _mm_setzero_si128();
      for (size_t k = 0; k < check.count; ++k)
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
      byte = static_cast<uint8_t>(byte | ((check.member[b / 8] >> (b % 8)) & 1) << k);
    }
    bits[i / 8] = byte;
  }
}

void LineCharacterFilter::Sift(const uint8_t* const* starts, size_t count, bool* keep) const {
  std::fill(keep, keep + count, true);
  if (count == 0 || count > kMaxSiftLines || checkCount_ == 0) return;
  const uint8_t* const begin = starts[0];
  const auto size = static_cast<size_t>(starts[count] - begin);
  if (size > kTextBlockSize) return;
  // One bit per stored byte, and 8 bytes of room for reading them 64 at a time.
  uint8_t bits[kTextBlockSize / 8 + 16];
  // The lines that passed every check so far, listed without a branch per line; each check
  // looks only at those.
  uint8_t passing[kMaxSiftLines];
  size_t passCount = count;
  for (size_t k = 0; k < count; ++k) passing[k] = static_cast<uint8_t>(k);
  for (size_t c = 0; c < checkCount_ && passCount > 0; ++c) {
    MarkBytes(checks_[c], begin, size, bits, wide_);
    std::fill(bits + (size + 7) / 8, bits + (size + 7) / 8 + 8, uint8_t{0});
    size_t still = 0;
    for (size_t n = 0; n < passCount; ++n) {
      const uint8_t k = passing[n];
      passing[still] = k;
      still += AnyBit(bits, static_cast<size_t>(starts[k] - begin),
                      static_cast<size_t>(starts[k + 1] - begin));
    }
    passCount = still;
  }
  std::fill(keep, keep + count, false);
  for (size_t n = 0; n < passCount; ++n) keep[passing[n]] = true;
}

}  // namespace reader
