#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace reader {

// A volume holds at most 16800 lines of 255 characters (about 4 MB of UTF-8 at most); a
// manuscript far above that is no manuscript, and reading it whole would only exhaust memory.
inline constexpr size_t kMaxManuscriptBytes = size_t{64} << 20;

struct ManuscriptFile {
  std::string bytes;
  // The file read, so that an output naming the same file is refused. A device or pipe (read
  // to its end before anything is written) may be named as both.
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads a manuscript with plain system calls, so that every failure (a folder, a read error, a
// file or device that goes on past kMaxManuscriptBytes) is reported: `error` says what went
// wrong, as the message after "FILE: " puts it.
bool ReadManuscriptFile(const std::string& path, ManuscriptFile& file, std::string& error);

// Whether `path` (its links followed) is the regular file read.
bool IsFileRead(const std::string& path, const ManuscriptFile& file);

}  // namespace reader
