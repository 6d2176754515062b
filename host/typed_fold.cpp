#include "host/typed_fold.h"

#include <algorithm>

namespace reader {

std::optional<std::string_view> TypedFold(char32_t c) {
  const TypedFoldEntry* end = kTypedFolds + kTypedFoldCount;
  const TypedFoldEntry* it = std::lower_bound(
      kTypedFolds, end, c, [](const TypedFoldEntry& entry, char32_t key) { return entry.c < key; });
  if (it == end || it->c != c) return std::nullopt;
  return std::string_view(it->plain);
}

}  // namespace reader
