#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace reader {

// Writes the bytes to a temporary file beside `path` and renames it into place, so that a
// failed write leaves no partial file and an existing file as it was. A link is followed (the
// link stays, its file is replaced); a device or pipe is written directly, never replaced. The
// file keeps the mode of the file it replaces, a new one gets what the umask allows. A link
// that another user owns in a sticky, world-writable folder is not followed (the kernel's
// protected_symlinks rule). On failure returns false with what went wrong in `error`.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);

}  // namespace reader
