#include "host/terminal/crash_guard.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace reader {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

// The prepared restoration, read by the handlers.
volatile sig_atomic_t armed = 0;
int terminalFd = -1;
termios savedModes;
char resetSequence[256];
size_t resetLength = 0;
char furtherReset[64];
volatile sig_atomic_t furtherLength = 0;
struct sigaction previousActions[kCrashSignalCount];
std::terminate_handler previousTerminate = nullptr;

void WriteAll(const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(terminalFd, bytes + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void RestoreNow() {
  if (!armed) return;
  armed = 0;
  tcsetattr(terminalFd, TCSANOW, &savedModes);
  WriteAll(resetSequence, resetLength);
  WriteAll(furtherReset, static_cast<size_t>(furtherLength));
}

extern "C" void OnCrashSignal(int sig) {
  RestoreNow();
  // SA_RESETHAND put the default action back: raising again ends the process as the error would.
  raise(sig);
}

[[noreturn]] void OnTerminate() {
  RestoreNow();
  if (previousTerminate) previousTerminate();
  std::abort();
}

}  // namespace

void CrashGuard::Arm(int fd, const termios& saved, std::string_view reset) {
  Disarm();
  terminalFd = fd;
  savedModes = saved;
  resetLength = reset.size() < sizeof(resetSequence) ? reset.size() : sizeof(resetSequence) - 1;
  std::memcpy(resetSequence, reset.data(), resetLength);
  struct sigaction action = {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  for (int i = 0; i < kCrashSignalCount; ++i) {
    sigaction(kCrashSignals[i], &action, &previousActions[i]);
  }
  previousTerminate = std::set_terminate(OnTerminate);
  armed = 1;
}

void CrashGuard::Disarm() {
  if (!armed) return;
  armed = 0;
  for (int i = 0; i < kCrashSignalCount; ++i) {
    sigaction(kCrashSignals[i], &previousActions[i], nullptr);
  }
  std::set_terminate(previousTerminate);
  previousTerminate = nullptr;
}

void CrashGuard::AlsoReset(std::string_view sequence) {
  furtherLength = 0;
  const size_t length = sequence.size() < sizeof(furtherReset) ? sequence.size() : 0;
  std::memcpy(furtherReset, sequence.data(), length);
  furtherLength = static_cast<sig_atomic_t>(length);
}

}  // namespace reader
