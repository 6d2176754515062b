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
volatile sig_atomic_t resetLength = 0;
char furtherReset[64];
volatile sig_atomic_t furtherLength = 0;
struct sigaction previousActions[kCrashSignalCount];
std::terminate_handler previousTerminate = nullptr;
// The handler's own stack: a stack overflow leaves none to run on. Used only where the thread has
// no alternate stack yet (the sanitizers set up their own).
alignas(16) char alternateStack[64 * 1024];
bool ownStack = false;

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
  WriteAll(resetSequence, static_cast<size_t>(resetLength));
  WriteAll(furtherReset, static_cast<size_t>(furtherLength));
}

extern "C" void OnCrashSignal(int sig, siginfo_t* info, void*) {
  RestoreNow();
  // The action found when the guard was armed takes over (the default, or a sanitizer's handler
  // that reports the error). A fault the processor raised happens again when the handler
  // returns; a signal that was sent is raised again.
  for (int i = 0; i < kCrashSignalCount; ++i) {
    if (kCrashSignals[i] == sig) sigaction(sig, &previousActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) raise(sig);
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
  SetReset(reset);
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t own = {};
    own.ss_sp = alternateStack;
    own.ss_size = sizeof(alternateStack);
    ownStack = sigaltstack(&own, nullptr) == 0;
  }
  struct sigaction action = {};
  action.sa_sigaction = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_NODEFER);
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
  if (ownStack) {
    stack_t none = {};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    ownStack = false;
  }
}

void CrashGuard::SetReset(std::string_view reset) {
  // A crash while the sequence is replaced writes none of it rather than a mix.
  resetLength = 0;
  const size_t length =
      reset.size() < sizeof(resetSequence) ? reset.size() : sizeof(resetSequence) - 1;
  std::memcpy(resetSequence, reset.data(), length);
  resetLength = static_cast<sig_atomic_t>(length);
}

void CrashGuard::AlsoReset(std::string_view sequence) {
  furtherLength = 0;
  const size_t length = sequence.size() < sizeof(furtherReset) ? sequence.size() : 0;
  std::memcpy(furtherReset, sequence.data(), length);
  furtherLength = static_cast<sig_atomic_t>(length);
}

}  // namespace reader
