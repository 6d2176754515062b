#pragma once

#include <csignal>

namespace reader {

// Catches the signals that end the program from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// while it lives: the handler only records the first signal and wakes a waiting poll through a
// pipe, so the program ends at its next key wait or key test with its exit chain run. Signal
// handlers can reach no object, so the record lives in static storage: one watch at a time.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal caught, or 0.
  int pending() const;
  // Readable once a signal has been caught; for poll.
  int wakeFd() const;
  // True once for each SIGTSTP caught since the last call (a stop asked from outside, which the
  // program carries out as Ctrl-Z does).
  bool TakeStopRequest();

  // Restores the handlers found at start (before a signal is raised again with its default
  // action). Idempotent.
  void Release();

  // Raises sig with its default action; returns only when that does not end the process.
  static void RaiseWithDefaultAction(int sig);

 private:
  static constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction previous_[4] = {};
  struct sigaction previousStop_ = {};
  bool installed_ = false;
};

}  // namespace reader
