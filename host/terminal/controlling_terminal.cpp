#include "host/terminal/controlling_terminal.h"

#include <fcntl.h>
#include <unistd.h>

namespace reader {

namespace {

// A stream on fd, or null with fd closed.
FILE* StreamOn(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, mode);
  // A failed fdopen leaves the descriptor open.
  if (stream == nullptr) close(fd);
  return stream;
}

}  // namespace

ControllingTerminal::ControllingTerminal() {
  const bool inputIsTerminal = isatty(fileno(stdin)) != 0;
  const bool outputIsTerminal = isatty(fileno(stdout)) != 0;
  if (inputIsTerminal && outputIsTerminal) return;
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (!inputIsTerminal) {
    input_ = nullptr;
    openedInput_ = StreamOn(fd, "r");
    if (openedInput_ == nullptr) return;
    input_ = openedInput_;
  }
  if (outputIsTerminal) return;
  // The screen goes to the terminal, not into the file or pipe that standard output is.
  const int outFd = inputIsTerminal ? fd : (fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
  openedOutput_ = StreamOn(outFd, "w");
  if (openedOutput_ != nullptr) output_ = openedOutput_;
}

ControllingTerminal::~ControllingTerminal() {
  if (openedOutput_ != nullptr) std::fclose(openedOutput_);
  if (openedInput_ != nullptr) std::fclose(openedInput_);
}

}  // namespace reader
