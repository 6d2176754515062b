#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace reader {

// Writes the bytes to a temporary file beside `path` and renames it into place, so that a
// failed write leaves no partial file and an existing file as it was. On failure returns
// false with what went wrong in `error`.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);

}  // namespace reader
