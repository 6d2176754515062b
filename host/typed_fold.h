#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace reader {

// A character that code page 437 lacks and the packer folds, with the plain code page 437 form
// it is stored as (empty: dropped).
struct TypedFoldEntry {
  char32_t c;
  const char* plain;
};

// The packer's folding, generated from it when the reader is built (reader-fold-table), sorted
// by character.
extern const TypedFoldEntry kTypedFolds[];
extern const size_t kTypedFoldCount;

// What the volume shows for a typed character that the code page lacks: the packer's plain
// form (ø is o, “ is ", — is --; empty for a character the packer drops), or nothing when the
// packer does not fold it either. So that a reader finds what the book shows by typing the
// book's own characters.
std::optional<std::string_view> TypedFold(char32_t c);

}  // namespace reader
