/*
 * Reads a manuscript into memory up to a size limit and records which file it was, so that
 * IsFileRead can later tell whether a path leads to that same file.
 */
#include "packer/manuscript_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace reader {

bool ReadManuscriptFile(const std::string& path, ManuscriptFile& file, std::string& error) {
  const auto failed = [&error](int fd) {
    // The message is made before the close, which may change errno.
    error = std::string("cannot read the manuscript: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(fd);
  // Taken from the open descriptor, so it describes the file being read even if the path is
  // renamed meanwhile.
  file.regular = S_ISREG(st.st_mode);
  file.device = st.st_dev;
  file.inode = st.st_ino;
  file.bytes.clear();
  // A file is read into room of its size at once, not into a buffer that doubles as it grows.
  if (S_ISREG(st.st_mode) && st.st_size > 0)
    file.bytes.reserve(std::min(static_cast<size_t>(st.st_size), kMaxManuscriptBytes) + 1);
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(fd);
    if (n == 0) break;
    // Checked before the append, so the limit also holds for pipes and for files that grow during
    // the read.
    if (file.bytes.size() + static_cast<size_t>(n) > kMaxManuscriptBytes) {
      error = "the manuscript is larger than " + std::to_string(kMaxManuscriptBytes >> 20) +
              " MB; a volume holds at most 16800 lines of 255 characters";
      file.bytes.clear();
      ::close(fd);
      return false;
    }
    file.bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Device and inode are compared, not names, so another path, a hard link or a symbolic link to the
// file also matches.
bool IsFileRead(const std::string& path, const ManuscriptFile& file) {
  struct stat st {};
  return file.regular && ::stat(path.c_str(), &st) == 0 && st.st_dev == file.device &&
         st.st_ino == file.inode;
}

}  // namespace reader
