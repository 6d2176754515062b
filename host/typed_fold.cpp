/*
 * Turns a typed character into the keys the program reads, trying printable ASCII, then a code
 * page glyph, then the packer's plain form, looked up by binary search in the sorted table.
 */
#include "host/typed_fold.h"

#include <algorithm>

#include "host/cp437.h"

namespace reader {

std::optional<std::string_view> TypedFold(char32_t c) {
  const TypedFoldEntry* end = kTypedFolds + kTypedFoldCount;
  const TypedFoldEntry* it = std::lower_bound(
      kTypedFolds, end, c, [](const TypedFoldEntry& entry, char32_t key) { return entry.c < key; });
  // The search stops at the first entry not below c, which may be a larger character.
  if (it == end || it->c != c) return std::nullopt;
  return std::string_view(it->plain);
}

KeyList TypedCharacterKeys(char32_t c) {
  KeyList keys;
  if (c >= 0x20 && c < 0x7F) {
    keys.push_back(KeyEvent{static_cast<uint8_t>(c), false});
    return keys;
  }
  // C0 and C1 controls and DEL are no typed characters; neither is a surrogate.
  if (c < 0xA0 || (c >= 0xD800 && c <= 0xDFFF)) return keys;
  const int code = UnicodeToCp437(c);
  if (code >= 0x80) {
    keys.push_back(KeyEvent{static_cast<uint8_t>(code), false});
    return keys;
  }
  // An empty plain form and a missing entry both leave the list empty.
  if (const std::optional<std::string_view> plain = TypedFold(c)) {
    for (const char ch : *plain) keys.push_back(KeyEvent{static_cast<uint8_t>(ch), false});
  }
  return keys;
}

}  // namespace reader
