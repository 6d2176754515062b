#include "host/terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "host/console.h"
#include "host/key_codes.h"
#include "host/pc_hardware.h"

namespace reader {

namespace {

constexpr auto kShowInterval = std::chrono::milliseconds(16);
constexpr size_t kMaxQueuedKeys = 256;

bool IsCtrlC(const KeyEvent& key) {
  return !key.extended && key.code == kCtrlC;
}

}  // namespace

TerminalBackend::TerminalBackend(VideoMemory& video, TerminalScreen& screen, SignalWatch& signals)
    : video_(video), screen_(screen), signals_(signals) {}

void TerminalBackend::Attach(const Console& console, const PcHardware& pc) {
  console_ = &console;
  pc_ = &pc;
}

void TerminalBackend::Show(bool throttled) {
  if (!screen_.active()) {
    screen_.TakeOver();
    reader_ = KeyReader(KeyDecoder(), screen_.utf8());
    throttled = false;
  }
  const auto now = std::chrono::steady_clock::now();
  if (throttled && now - lastShown_ < kShowInterval) return;
  lastShown_ = now;
  TerminalScreen::Frame frame{video_};
  if (console_ != nullptr) {
    frame.cursorColumn = console_->cursorColumn();
    frame.cursorRow = console_->cursorRow();
  }
  if (pc_ != nullptr) {
    frame.cursorVisible = pc_->cursorVisible();
    frame.brightBackground = pc_->brightBackground();
  }
  screen_.Present(frame);
}

int TerminalBackend::PendingSignal() {
  if (const int sig = signals_.pending()) return sig;
  return inputEnded_ ? SIGHUP : 0;
}

bool TerminalBackend::KeyWaiting() {
  Show(true);
  lastLooked_ = std::chrono::steady_clock::now();
  if (PendingSignal() == 0) Pump(0);
  return PendingSignal() == 0 && Deliverable();
}

bool TerminalBackend::KeyWaitingDuringRun() {
  // A look takes three system calls (the input read twice, the signals and the input polled);
  // a run tests the keyboard far more often than a user can type.
  if (!Deliverable() && PendingSignal() == 0 &&
      std::chrono::steady_clock::now() - lastLooked_ < kRunLookInterval) {
    return false;
  }
  return KeyWaiting();
}

bool TerminalBackend::ResizeWaiting() const {
  return screen_.active() && !screen_.tooSmall() && screen_.rows() != video_.rows();
}

int TerminalBackend::TakeResize() {
  return ResizeWaiting() ? screen_.rows() : 0;
}

KeyEvent TerminalBackend::TakeKey() {
  for (;;) {
    if (PendingSignal() != 0 || ResizeWaiting()) return KeyEvent{};
    if (Deliverable()) return TakeDeliverable();
    Show(false);
    Pump(-1);
  }
}

ConsoleBackend::OutputWaitEnd TerminalBackend::WaitForOutput(int fd, int timeoutMs) {
  // The screen (the banner of the run) is shown while the write waits, again after a resize.
  Show(false);
  for (;;) {
    if (signals_.pending() == 0 && Pump(0)) Show(false);
    if (signals_.pending() != 0) return OutputWaitEnd::kSignal;
    if (Deliverable()) return OutputWaitEnd::kKey;
    pollfd fds[3] = {
        {signals_.wakeFd(), POLLIN, 0}, {screen_.inputFd(), POLLIN, 0}, {fd, POLLOUT, 0}};
    const int ready = poll(fds, 3, timeoutMs);
    if (ready == 0) return OutputWaitEnd::kTimeout;
    if (ready < 0 && errno != EINTR) return OutputWaitEnd::kReady;  // the write tells what failed
    if (ready > 0 && fds[2].revents != 0) return OutputWaitEnd::kReady;
    // Input, a signal or an interruption: looked at again above.
  }
}

void TerminalBackend::Sleep(int ms) {
  Show(false);
  WaitFor(ms, false);
}

void TerminalBackend::Bell() {
  if (screen_.active()) {
    screen_.Bell();
  } else {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
}

void TerminalBackend::WriteStdout(std::string_view text) {
  if (screen_.active()) {
    deferredStdout_.append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalBackend::WriteStderr(std::string_view text) {
  if (screen_.active()) {
    deferredStderr_.append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void TerminalBackend::GiveBack(TerminalScreen::Handover handover) {
  // The program's last screen (cleared on an orderly end) is shown before the terminal goes
  // back: a terminal without an alternate screen keeps it.
  if (screen_.active()) Show(false);
  screen_.GiveBack(handover);
  if (!deferredStdout_.empty()) {
    std::fwrite(deferredStdout_.data(), 1, deferredStdout_.size(), stdout);
    std::fflush(stdout);
    deferredStdout_.clear();
  }
  if (!deferredStderr_.empty()) {
    std::fwrite(deferredStderr_.data(), 1, deferredStderr_.size(), stderr);
    deferredStderr_.clear();
  }
}

short TerminalBackend::WaitFor(int timeoutMs, bool withInput) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int remaining = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      remaining = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {screen_.inputFd(), POLLIN, 0}};
    const int ready = poll(fds, withInput ? 2 : 1, remaining);
    if (ready > 0 && fds[0].revents != 0 && signals_.pending() == 0) {
      if (signals_.TakeStopRequest()) {
        // A stop asked from outside: carried out as Ctrl-Z is, then the wait goes on.
        screen_.Suspend();
        Show(false);
        if (signals_.pending() != 0) return 0;
      }
      signals_.DrainWake();
      if (withInput && signals_.resizeWaiting()) return fds[1].revents;
      if (!withInput || fds[1].revents == 0) continue;
    }
    // Input, a signal, the time is up, or an error.
    if (ready >= 0 || errno != EINTR) return ready > 0 && withInput ? fds[1].revents : 0;
    // Interrupted: by a caught signal, or by a resize (taken by the key reading).
    if (withInput || signals_.pending() != 0) return 0;
  }
}

bool TerminalBackend::Pump(int timeoutMs) {
  if (inputEnded_) return false;
  const KeyReader::Sink sink = [this](const KeyDecoder::Result& result) { Apply(result); };
  // A resize comes in line with the keys, before those read after it.
  const auto read = [&] {
    bool any = false;
    if (signals_.TakeResize()) {
      Apply({KeyDecoder::Action::kResize, {}});
      any = true;
    }
    return reader_.ReadAvailable(screen_, sink) || any;
  };
  if (read()) return true;
  if (signals_.pending() != 0) return false;
  const short input = WaitFor(timeoutMs, true);
  if (read()) return true;
  if (input == 0) return false;
  // Reported readable, yet nothing came: the input is at its end (a hang-up, end of file, a
  // read error) unless bytes are waiting after all.
  int waiting = 0;
  if ((input & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
      ioctl(screen_.inputFd(), FIONREAD, &waiting) != 0 || waiting == 0) {
    inputEnded_ = true;
  }
  return false;
}

void TerminalBackend::Apply(const KeyDecoder::Result& result) {
  switch (result.action) {
    case KeyDecoder::Action::kKey:
      Queue(result.key);
      break;
    case KeyDecoder::Action::kSuspend:
      screen_.Suspend();
      break;
    case KeyDecoder::Action::kResize:
      screen_.OnResize();
      break;
    case KeyDecoder::Action::kMouse:
      // A mouse event is queued in line with the keys; one made while the window is too small
      // points at nothing.
      if (!screen_.tooSmall()) Queue(result.key);
      break;
    case KeyDecoder::Action::kEscape:  // KeyReader resolves Esc itself
    case KeyDecoder::Action::kNothing:
      break;
  }
}

void TerminalBackend::Queue(KeyEvent key) {
  if (keys_.size() < kMaxQueuedKeys || IsCtrlC(key)) keys_.push_back(key);
}

bool TerminalBackend::Deliverable() const {
  if (keys_.empty()) return false;
  if (!screen_.tooSmall()) return true;
  // While the window is too small only Ctrl-C gets through; other keys wait.
  return std::any_of(keys_.begin(), keys_.end(), IsCtrlC);
}

KeyEvent TerminalBackend::TakeDeliverable() {
  auto it = screen_.tooSmall() ? std::find_if(keys_.begin(), keys_.end(), IsCtrlC) : keys_.begin();
  const KeyEvent key = *it;
  keys_.erase(it);
  return key;
}

}  // namespace reader
