#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>

namespace reader::test {

// A named pipe whose reader (this object) holds it open and never reads: a printer or file that
// stops taking bytes once the pipe's buffer (cut to 4096 bytes, so a small run fills it) is full.
class StalledPipe {
 public:
  static constexpr int kCapacity = 4096;

  explicit StalledPipe(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ < 0) throw std::runtime_error("open of the pipe");
    ::fcntl(reader_, F_SETPIPE_SZ, kCapacity);
  }
  ~StalledPipe() { ::close(reader_); }
  StalledPipe(const StalledPipe&) = delete;
  StalledPipe& operator=(const StalledPipe&) = delete;

  // Bytes written into the pipe and not read.
  size_t Held() const {
    int bytes = 0;
    ::ioctl(reader_, FIONREAD, &bytes);
    return static_cast<size_t>(bytes);
  }

 private:
  int reader_ = -1;
};

// Ends the test process (a failure) when a write or open blocks for good instead of waiting.
class HangGuard {
 public:
  HangGuard() { ::alarm(60); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace reader::test
