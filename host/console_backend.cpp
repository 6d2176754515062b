#include "host/console_backend.h"

#include <poll.h>

namespace reader {

ConsoleBackend::OutputWaitEnd ConsoleBackend::WaitForOutput(int fd, int timeoutMs) {
  // A backend without keys of its own to watch waits on the file alone.
  pollfd file{fd, POLLOUT, 0};
  return poll(&file, fd >= 0 ? 1 : 0, timeoutMs) == 0 ? OutputWaitEnd::kTimeout
                                                      : OutputWaitEnd::kReady;
}

}  // namespace reader
