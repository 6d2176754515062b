/*
 * Settles in the constructor which streams serve for keys and screen; the destructor closes just
 * those opened here, not stdin or stdout.
 */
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
  if (isatty(fileno(stdin))) return;
  input_ = nullptr;
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  openedInput_ = StreamOn(fd, "r");
  if (openedInput_ == nullptr) return;
  input_ = openedInput_;
  if (isatty(fileno(stdout))) return;
  // The output stream gets a descriptor of its own, because each fclose closes the one under its
  // stream.
  openedOutput_ = StreamOn(fcntl(fd, F_DUPFD_CLOEXEC, 0), "w");
  if (openedOutput_ != nullptr) output_ = openedOutput_;
}

ControllingTerminal::~ControllingTerminal() {
  if (openedOutput_ != nullptr) std::fclose(openedOutput_);
  if (openedInput_ != nullptr) std::fclose(openedInput_);
}

}  // namespace reader
