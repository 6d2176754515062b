#include "host/console_backend.h"

#include <windows.h>

namespace reader {

ConsoleBackend::OutputWaitEnd ConsoleBackend::WaitForOutput(int fd, int timeoutMs) {
  // Files and devices on Windows are not waited on here (a device channel waits on its own
  // overlapped write): a file is ready at once, a wait without one is a pause.
  if (fd >= 0) return OutputWaitEnd::kReady;
  if (timeoutMs > 0) ::Sleep(static_cast<DWORD>(timeoutMs));
  return OutputWaitEnd::kTimeout;
}

}  // namespace reader
