#include "host/local_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "host/write_without_blocking.h"

namespace reader {

// Names are handled as strings, not std::filesystem::path, whose code every start would map.
std::string LocalFileService::Resolve(const std::string& name) const {
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  const bool absolute = name.front() == '/';
  if (confined_) {
    if (absolute) return {};
    for (size_t start = 0; start <= name.size();) {
      const size_t end = std::min(name.find('/', start), name.size());
      if (std::string_view(name).substr(start, end - start) == "..") return {};
      start = end + 1;
    }
  }
  if (base_.empty() || absolute) return name;
  return base_.back() == '/' ? base_ + name : base_ + '/' + name;
}

bool LocalFileService::Exists(const std::string& name) {
  found_.reset();
  const auto path = Resolve(name);
  if (path.empty()) return false;
  Found found{.path = path};
  struct stat nameInfo {};
  struct stat fileInfo {};
  if (::lstat(path.c_str(), &nameInfo) == 0) {
    found.exists = true;
    found.link = S_ISLNK(nameInfo.st_mode);
    found.target = ::stat(path.c_str(), &fileInfo) == 0;
    // A folder is no file that could be overwritten.
    if (found.target && S_ISDIR(fileInfo.st_mode)) return false;
    found.device = fileInfo.st_dev;
    found.inode = fileInfo.st_ino;
  }
  found_ = found;
  return found.exists;
}

// Opens the file that is there, without waiting (a pipe that nobody reads fails). After Exists
// it must be the very file found then, reached the same way (a link only where there was one).
int LocalFileService::OpenExisting(const std::string& path, const Found* found) const {
  int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (found != nullptr) {
    if (!found->exists || !found->target) return -1;
    if (!found->link) flags |= O_NOFOLLOW;
  }
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0 || found == nullptr) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_dev != found->device || st.st_ino != found->inode) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool LocalFileService::Create(const std::string& name) {
  if (IsOpen()) Close();
  const auto path = Resolve(name);
  std::optional<Found> found = std::exchange(found_, std::nullopt);
  if (found && found->path != path) found.reset();
  if (path.empty()) return false;

  // A new file is ours to erase. An existing one is emptied only when it is a regular file;
  // a device or pipe the user named is written as it is and never removed.
  bool made = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = OpenExisting(path, found ? &*found : nullptr);
  }
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  const bool regular = S_ISREG(st.st_mode);
  if (regular && !made && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  // Through a link, the file to erase is the link's target.
  erasePath_ = path;
  struct stat nameInfo {};
  if (!made && ::lstat(path.c_str(), &nameInfo) == 0 && S_ISLNK(nameInfo.st_mode)) {
    char* target = ::realpath(path.c_str(), nullptr);
    erasePath_.clear();
    if (target != nullptr) erasePath_ = target;
    std::free(target);
  }
  fd_ = fd;
  erasable_ = regular && !erasePath_.empty();
  device_ = st.st_dev;
  inode_ = st.st_ino;
  buffer_.clear();
  return true;
}

bool LocalFileService::Flush() {
  const bool written = WriteWithoutBlocking(fd_, buffer_, wait_);
  buffer_.clear();
  return written;
}

bool LocalFileService::Close() {
  if (!IsOpen()) return false;
  const bool flushed = Flush();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return flushed && closed;
}

void LocalFileService::Erase() {
  if (IsOpen()) {
    buffer_.clear();
    ::close(fd_);
    fd_ = -1;
  }
  if (!erasable_) return;
  erasable_ = false;
  // Only the very file that was created or emptied (through a link: the link's file), and only
  // while it is still a plain file under that path (not a link someone put there since).
  struct stat st {};
  if (::lstat(erasePath_.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) || st.st_dev != device_ || st.st_ino != inode_) return;
  ::unlink(erasePath_.c_str());
}

}  // namespace reader
