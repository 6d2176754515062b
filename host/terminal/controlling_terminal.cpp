#include "host/terminal/controlling_terminal.h"

#include <fcntl.h>
#include <unistd.h>

namespace reader {

ControllingTerminal::ControllingTerminal() {
  if (isatty(fileno(stdin))) return;
  input_ = nullptr;
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  openedInput_ = fdopen(fd, "r");
  if (openedInput_ == nullptr) {
    close(fd);
    return;
  }
  input_ = openedInput_;
  if (isatty(fileno(stdout))) return;
  const int outFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (outFd < 0) return;
  openedOutput_ = fdopen(outFd, "w");
  if (openedOutput_ == nullptr) {
    close(outFd);
    return;
  }
  output_ = openedOutput_;
}

ControllingTerminal::~ControllingTerminal() {
  if (openedOutput_ != nullptr) std::fclose(openedOutput_);
  if (openedInput_ != nullptr) std::fclose(openedInput_);
}

}  // namespace reader
