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
  // True once for each SIGWINCH caught since the last call (the terminal changed its size).
  bool TakeResize();
  // Whether a resize waits to be taken.
  bool resizeWaiting() const;
  // Reads away the wake bytes of signals that are taken by flag (a stop, a resize), so that
  // a poll on wakeFd() waits again; an end signal caught meanwhile stays in pending().
  void DrainWake();

  // Restores the handlers found at start (before a signal is raised again with its default
  // action). Idempotent.
  void Release();

  // Raises sig with its default action; returns only when that does not end the process.
  static void RaiseWithDefaultAction(int sig);

 private:
  static constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction previous_[4] = {};
  struct sigaction previousStop_ = {};
  struct sigaction previousResize_ = {};
  bool installed_ = false;
};

}  // namespace reader
