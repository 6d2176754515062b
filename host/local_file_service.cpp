#include "host/local_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace reader {

LocalFileService::LocalFileService(std::filesystem::path base, bool confined)
    : base_(std::move(base)), confined_(confined) {
  buffer_.reserve(kBufferSize);
}

LocalFileService::~LocalFileService() {
  if (IsOpen()) Close();
}

std::filesystem::path LocalFileService::Resolve(const std::string& name) const {
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  const std::filesystem::path given(name);
  if (confined_) {
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) return {};
    for (const auto& part : given) {
      if (part == "..") return {};
    }
  }
  return base_.empty() ? given : base_ / given;
}

bool LocalFileService::CanOpenForReading(const std::string& name) {
  const auto path = Resolve(name);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A folder opens for reading too, but it is no file that could be overwritten.
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return !folder;
}

bool LocalFileService::Create(const std::string& name) {
  if (IsOpen()) Close();
  const auto path = Resolve(name);
  if (path.empty()) return false;

  // A new file is ours to erase. An existing one is emptied only when it is a regular file;
  // a device or pipe the user named is written as it is and never removed. The open does not
  // wait: a pipe that nobody reads cannot be created.
  bool made = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
  fd_ = fd;
  path_ = path;
  erasable_ = regular;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  buffer_.clear();
  return true;
}

bool LocalFileService::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      buffer_.clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool LocalFileService::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  bool ok = true;
  while (!bytes.empty()) {
    const size_t room = kBufferSize - buffer_.size();
    const size_t take = bytes.size() < room ? bytes.size() : room;
    buffer_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (buffer_.size() == kBufferSize && !Flush()) ok = false;
  }
  return ok;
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
  // Only the very file that was created or emptied, and only while it is still a plain file
  // under that name (not a link someone put there since).
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) || st.st_dev != device_ || st.st_ino != inode_) return;
  ::unlink(path_.c_str());
}

}  // namespace reader
