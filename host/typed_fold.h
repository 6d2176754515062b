#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "host/console_backend.h"

namespace reader {

// A character that code page 437 lacks and the packer folds, with the plain code page 437 form
// it is stored as (empty: dropped).
struct TypedFoldEntry {
  char32_t c;
  const char* plain;
};

// The packer's folding, generated from it when the reader is built (reader-fold-table), sorted
// by character. No plain form is longer than kLongestTypedFold (the generated table checks it).
extern const TypedFoldEntry kTypedFolds[];
extern const size_t kTypedFoldCount;
inline constexpr size_t kLongestTypedFold = 4;

// What the volume shows for a typed character that the code page lacks: the packer's plain
// form (ø is o, “ is ", — is --; empty for a character the packer drops), or nothing when the
// packer does not fold it either. So that a reader finds what the book shows by typing the
// book's own characters.
std::optional<std::string_view> TypedFold(char32_t c);

// The keys of one key press: none, one, or the few a folded character arrives as.
class KeyList {
 public:
  static constexpr size_t kCapacity = kLongestTypedFold;

  KeyList() = default;
  KeyList(KeyEvent key) { push_back(key); }  // one key is a list of one

  // A key beyond the capacity is dropped (no folding is that long).
  void push_back(KeyEvent key) {
    if (count_ < kCapacity) keys_[count_++] = key;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const KeyEvent& operator[](size_t i) const { return keys_[i]; }
  const KeyEvent* begin() const { return keys_.data(); }
  const KeyEvent* end() const { return keys_.data() + count_; }

 private:
  std::array<KeyEvent, kCapacity> keys_{};
  size_t count_ = 0;
};

// The keys a typed character arrives as, the same on every host: a printable ASCII character
// and a glyph of code page 437 as its code, a character the code page lacks as the packer's
// plain form (ø as o, — as - -, a dropped one as no key); no key for a control character (each
// host has its own keys for those) or a character neither has.
KeyList TypedCharacterKeys(char32_t c);

}  // namespace reader
