#include "host/terminal/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace reader {

namespace {

// Written only by the handler (and reset by the watch around it).
volatile sig_atomic_t caughtSignal = 0;
int wakePipe[2] = {-1, -1};

// Wakes a waiting poll; safe in a signal handler.
void Wake() {
  const int savedErrno = errno;
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

extern "C" void OnEndSignal(int sig) {
  if (caughtSignal == 0) caughtSignal = sig;
  Wake();
}

// Set by the handler of SIGTSTP (a stop asked from outside), taken by the watch.
volatile sig_atomic_t stopAsked = 0;

extern "C" void OnStopSignal(int) {
  stopAsked = 1;
  Wake();
}

// Set by the handler of SIGWINCH, taken by the watch.
volatile sig_atomic_t resized = 0;

extern "C" void OnResizeSignal(int) {
  resized = 1;
  Wake();
}

}  // namespace

SignalWatch::SignalWatch() {
  if (wakePipe[0] >= 0) throw std::logic_error("only one SignalWatch at a time");
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot create the signal pipe");
  }
  caughtSignal = 0;
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  action.sa_flags = 0;  // no SA_RESTART: a wait is interrupted
  for (int i = 0; i < 4; ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    // A signal the program was started with ignored (nohup, a background job) stays ignored.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &action, nullptr);
  }
  // A stop from outside is caught too, so that the program gives the terminal back before it
  // stops and repaints after (the default action would leave the screen blank).
  stopAsked = 0;
  sigaction(SIGTSTP, nullptr, &previousStop_);
  if (previousStop_.sa_handler != SIG_IGN) {
    action.sa_handler = OnStopSignal;
    sigaction(SIGTSTP, &action, nullptr);
  }
  // A resize wakes a wait too; other calls go on (a write to a printer is not cut short).
  resized = 0;
  struct sigaction resize = {};
  resize.sa_handler = OnResizeSignal;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, &previousResize_);
  installed_ = true;
}

SignalWatch::~SignalWatch() {
  Release();
  close(wakePipe[0]);
  close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
  caughtSignal = 0;
}

int SignalWatch::pending() const {
  return caughtSignal;
}

int SignalWatch::wakeFd() const {
  return wakePipe[0];
}

bool SignalWatch::TakeStopRequest() {
  if (stopAsked == 0) return false;
  DrainWake();
  stopAsked = 0;
  return true;
}

bool SignalWatch::TakeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

bool SignalWatch::resizeWaiting() const {
  return resized != 0;
}

void SignalWatch::DrainWake() {
  // The flags are read after the bytes: a signal that comes in between leaves its flag (seen)
  // and at most a byte that wakes one more poll.
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void SignalWatch::Release() {
  if (!installed_) return;
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  sigaction(SIGTSTP, &previousStop_, nullptr);
  sigaction(SIGWINCH, &previousResize_, nullptr);
  installed_ = false;
}

void SignalWatch::RaiseWithDefaultAction(int sig) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace reader
