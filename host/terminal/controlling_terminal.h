#pragma once

#include <cstdio>

namespace reader {

// Where the reader takes its keys from and draws, as pagers do: standard input and output when
// they are terminals. When standard input is not one (a pipe, /dev/null), keys come from the
// controlling terminal (/dev/tty), and when standard output is not one (a file, a pipe), the
// screen goes there. Without a controlling terminal input() is null when standard input is no
// terminal (there is nothing to read keys from), and output() is standard output.
class ControllingTerminal {
 public:
  ControllingTerminal();
  ~ControllingTerminal();
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;

  FILE* input() const { return input_; }
  FILE* output() const { return output_; }

 private:
  FILE* input_ = stdin;
  FILE* output_ = stdout;
  FILE* openedInput_ = nullptr;
  FILE* openedOutput_ = nullptr;
};

}  // namespace reader
