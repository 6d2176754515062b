#pragma once

#include <termios.h>

#include <string_view>

namespace reader {

// Gives the terminal back when the program dies of a fatal error while it holds the terminal: a
// crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or std::terminate. The handler only
// restores the saved terminal modes and writes the terminal's reset sequence (both prepared when
// the terminal was taken over), then lets the error take its course through the action found
// before (the default, or a sanitizer's report). It runs on an alternate signal stack, so that
// it also works after a stack overflow. A handler can reach no object, so the prepared state
// lives in static storage: one guard at a time, on the thread that armed it.
class CrashGuard {
 public:
  // fd: the terminal; saved: its modes before the take-over; reset: the sequence that leaves the
  // alternate screen and shows the cursor and the normal colours (kept up to 255 bytes).
  static void Arm(int fd, const termios& saved, std::string_view reset);
  static void Disarm();
  // The reset sequence from now on (the terminal's size changed, say).
  static void SetReset(std::string_view reset);
  // A further sequence that every restoration from now on writes behind the reset (a mode that
  // the program switched on after the take-over; kept up to 63 bytes).
  static void AlsoReset(std::string_view sequence);
};

}  // namespace reader
