#pragma once

namespace reader {

// How a write to a file or device that cannot take bytes at once waits for it, so that the
// program never sits in a write: the keyboard and the signals that end the program stay live.
class OutputWait {
 public:
  virtual ~OutputWait() = default;
  // Waits until fd may take bytes (fd -1: does not wait on a file) or pauseMs milliseconds pass
  // (-1: no limit). True: try the write again. False: give the write up, Esc is waiting (it
  // stays waiting for the command, which ends as at a line end). Ctrl-C or a signal that ends
  // the program ends it from here, with the exit chain run.
  virtual bool WaitForOutput(int fd, int pauseMs) = 0;
};

}  // namespace reader
