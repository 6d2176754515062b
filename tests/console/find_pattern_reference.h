#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace reader::test {

// 1-based position of the first occurrence of pattern in text (bytes compared exactly), cut to
// 8 bits; 0 when there is none or either is empty. The plain Boyer-Moore-Horspool search that
// PatternMatcher must agree with, and the baseline of its benchmark.
inline uint8_t FindPattern(std::string_view pattern, std::string_view text) {
  const size_t m = pattern.size();
  const size_t n = text.size();
  if (m == 0 || n == 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());

  if (m == 1) {
    const void* hit = std::memchr(t, p[0], n);
    if (hit == nullptr) return 0;
    return static_cast<uint8_t>(static_cast<const unsigned char*>(hit) - t + 1);
  }
  if (m > n) return 0;

  // Horspool skips, one byte each; the pattern's last byte is marked 0: "compare here". (A
  // pattern longer than 255 bytes gets shorter skips, which is slower but still finds the hit.)
  uint8_t skip[256];
  std::memset(skip, static_cast<int>(m & 0xFF), sizeof skip);
  for (size_t j = 1; j <= m - 1; ++j) skip[p[j - 1]] = static_cast<uint8_t>(m - j);
  skip[p[m - 1]] = 0;

  size_t aligned = m;  // 1-based text position under the pattern's last byte
  while (aligned <= n) {
    const size_t entry = skip[t[aligned - 1]];
    if (entry != 0) {
      aligned += entry;
      continue;
    }
    size_t k = 0;  // bytes matched, from the last one backwards
    while (k < m && t[aligned - 1 - k] == p[m - 1 - k]) ++k;
    if (k == m) return static_cast<uint8_t>(aligned - m + 1);
    aligned += 1;
  }
  return 0;
}

}  // namespace reader::test
