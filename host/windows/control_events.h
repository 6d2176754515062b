#pragma once

#include <cstdint>

namespace reader {

// What the console's control events (SetConsoleCtrlHandler's CTRL_C_EVENT 0, CTRL_BREAK_EVENT
// 1, CTRL_CLOSE_EVENT 2, CTRL_LOGOFF_EVENT 5, CTRL_SHUTDOWN_EVENT 6) are to the reader: Ctrl-C
// is the key (as a terminal gives it), the others end the program as the Linux signals do.
struct ControlEventMeaning {
  bool ctrlCKey = false;
  int signal = 0;  // SIGINT 2 (Ctrl-Break), SIGHUP 1 (close), SIGTERM 15 (log-off, shut-down)
  bool endsProcess = false;  // Windows ends the process once the handler returns
};
ControlEventMeaning MeaningOfControlEvent(uint32_t event);

}  // namespace reader
