#include "console/pattern_matcher.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reader {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;

// 0x80 in exactly the bytes of w that are 0, nothing elsewhere.
inline uint64_t ZeroBytes(uint64_t w) {
  return ~(((w & kLow7) + kLow7) | w | kLow7);
}

inline uint64_t Load(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

PatternMatcher::PatternMatcher(std::string_view pattern) : pattern_(pattern) {}

uint8_t PatternMatcher::Find(std::string_view text) const {
  // The position is 8 bits wide: a first occurrence from position 256 on is cut to 8 bits.
  const size_t offset = Offset(text);
  return offset == npos ? 0 : static_cast<uint8_t>(offset + 1);
}

// Candidates are the positions whose byte is the pattern's first and whose byte m - 1 further
// on is its last; eight positions are tested at once in a 64-bit word, and only candidates are
// compared in full. Testing the positions from left to right keeps the first occurrence.
size_t PatternMatcher::Offset(std::string_view text) const {
  const size_t m = pattern_.size();
  const size_t n = text.size();
  if (m == 0 || n == 0 || m > n) return npos;
  const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  if (m == 1) {
    const void* hit = std::memchr(t, p[0], n);
    return hit == nullptr ? npos : static_cast<size_t>(static_cast<const unsigned char*>(hit) - t);
  }
  const unsigned char first = p[0];
  const unsigned char last = p[m - 1];
  const uint64_t firsts = kOnes * first;
  const uint64_t lasts = kOnes * last;
  const size_t positions = n - m + 1;  // starts 0 .. n - m
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen starts at once where the processor has 16-byte compares, two such blocks a step:
  // steps at 0, 32, 64, ... and a last one that ends at the last start, and the same with
  // single blocks for fewer than 32 starts.
  const __m128i firsts16 = _mm_set1_epi8(static_cast<char>(first));
  const __m128i lasts16 = _mm_set1_epi8(static_cast<char>(last));
  const auto startsAt = [&](size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + m - 1));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firsts16), _mm_cmpeq_epi8(b, lasts16))));
  };
  const auto confirmed = [&](size_t at, uint32_t candidates) {
    for (; candidates != 0; candidates &= candidates - 1) {
      const size_t start = at + static_cast<size_t>(std::countr_zero(candidates));
      if (std::memcmp(t + start + 1, p + 1, m - 2) == 0) return start;
    }
    return npos;
  };
  for (const size_t width : {size_t{32}, size_t{16}}) {
    if (positions < width) continue;
    for (;;) {
      const uint32_t candidates = width == 32 ? startsAt(i) | startsAt(i + 16) << 16 : startsAt(i);
      if (candidates != 0) {
        const size_t start = confirmed(i, candidates);
        if (start != npos) return start;
      }
      if (i + width == positions) return npos;
      i = i + 2 * width <= positions ? i + width : positions - width;
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    if (positions >= 8) {
      // Words at 0, 8, 16, ... and a last one that ends at the last start; the starts it shares
      // with the word before it were tested there already.
      for (;;) {
        uint64_t candidates = ZeroBytes((Load(t + i) ^ firsts) | (Load(t + i + m - 1) ^ lasts));
        while (candidates != 0) {
          const size_t at = i + static_cast<size_t>(std::countr_zero(candidates)) / 8;
          if (std::memcmp(t + at + 1, p + 1, m - 2) == 0) return at;
          candidates &= candidates - 1;
        }
        if (i + 8 == positions) return npos;
        i = i + 16 <= positions ? i + 8 : positions - 8;
      }
    }
  }
  for (; i < positions; ++i) {
    if (t[i] == first && t[i + m - 1] == last && std::memcmp(t + i + 1, p + 1, m - 2) == 0)
      return i;
  }
  return npos;
}

}  // namespace reader
