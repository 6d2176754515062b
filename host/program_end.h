#pragma once

namespace reader {

// Thrown when the program ends (an orderly end, a bad argument, Ctrl-Break, a signal) after the
// exit chain has run; the program entry catches it and returns the code.
struct ProgramEnd {
  int exitCode = 0;
  bool ctrlBreak = false;  // "^C" and a line end are written once the terminal is given back
  int signal = 0;          // a signal to re-raise with its default action, or 0
};

}  // namespace reader
