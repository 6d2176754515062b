#include "host/write_without_blocking.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace reader {

namespace {

// A device that says it takes bytes and then refuses them (a driver without a poll of its own)
// is tried again after this pause rather than in a busy loop.
constexpr int kRetryPauseMs = 50;

bool Wait(int fd, int pauseMs, OutputWait* wait) {
  if (wait != nullptr) return wait->WaitForOutput(fd, pauseMs);
  pollfd file{fd, POLLOUT, 0};
  return poll(&file, fd >= 0 ? 1 : 0, pauseMs) >= 0 || errno == EINTR;
}

}  // namespace

bool WriteWithoutBlocking(int fd, std::string_view bytes, OutputWait* wait) {
  bool saidReady = false;  // the last wait ended with the file ready
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      saidReady = false;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      // A caught signal: the wait ends the program when it is one that does.
      if (!Wait(-1, 0, wait)) return false;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!(saidReady ? Wait(-1, kRetryPauseMs, wait) : Wait(fd, -1, wait))) return false;
      saidReady = !saidReady;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace reader
