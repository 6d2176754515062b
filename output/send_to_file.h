#pragma once

#include <cstdint>

namespace reader {

// Whether a volume's output rights (its header's outputRights) allow output to a file.
constexpr bool AllowsFileOutput(uint8_t outputRights) {
  return outputRights == 2 || outputRights == 3;
}

struct Reader;

// The send-to-file command (key T): the range, the file name (outputFileName is the default),
// the overwrite question for an existing file, then two empty lines and the lines of the range
// behind marginPad, markup as "<" and ">", "~" left out, each line ended by CR LF (code page
// 437), or by LF with each character as its glyph in UTF-8 (options.utf8Files). Esc while
// writing erases the file; a write error keeps what was written and says "File write error".
void SendToFile(Reader& r);

// ioFailed := the status of the last file operation is not 0; the status is cleared.
void CheckIo(Reader& r);

}  // namespace reader
