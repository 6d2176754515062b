#include "host/terminal/terminal_backend.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/console.h"
#include "host/pc_hardware.h"

namespace reader {

namespace {

constexpr auto kShowInterval = std::chrono::milliseconds(16);
constexpr size_t kMaxQueuedKeys = 256;
constexpr uint8_t kCtrlC = 3;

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
    decoder_ = KeyDecoder(screen_.modifiedKeys());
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

bool TerminalBackend::KeyWaiting() {
  Show(true);
  if (signals_.pending() == 0) Pump(0);
  return signals_.pending() == 0 && Deliverable();
}

KeyEvent TerminalBackend::TakeKey() {
  for (;;) {
    if (signals_.pending() != 0) return KeyEvent{};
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

void TerminalBackend::GiveBack() {
  // The program's last screen (cleared on an orderly end) is shown before the terminal goes
  // back: a terminal without an alternate screen keeps it.
  if (screen_.active()) Show(false);
  screen_.GiveBack();
  if (!deferredStdout_.empty()) {
    std::fwrite(deferredStdout_.data(), 1, deferredStdout_.size(), stdout);
    std::fflush(stdout);
    deferredStdout_.clear();
  }
}

void TerminalBackend::WaitFor(int timeoutMs, bool withInput) {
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
    if (ready >= 0 || errno != EINTR) return;  // input, a signal, the time is up, or an error
    // Interrupted: by a caught signal, or by a resize that ncurses reports as a key.
    if (withInput || signals_.pending() != 0) return;
  }
}

bool TerminalBackend::Pump(int timeoutMs) {
  bool any = false;
  TerminalScreen::InputEvent event;
  while (screen_.ReadNow(event)) {
    Handle(event);
    any = true;
  }
  if (any || timeoutMs == 0 || signals_.pending() != 0) return any;
  WaitFor(timeoutMs, true);
  while (screen_.ReadNow(event)) {
    Handle(event);
    any = true;
  }
  return any;
}

void TerminalBackend::Handle(const TerminalScreen::InputEvent& event) {
  const KeyDecoder::Result result =
      event.functionKey ? decoder_.FromFunctionKey(event.code) : decoder_.FromCharacter(event.code);
  switch (result.action) {
    case KeyDecoder::Action::kKey:
      Queue(result.key);
      break;
    case KeyDecoder::Action::kEscape: {
      // ncurses has waited the escape delay for what follows Esc: a character already there
      // makes it an Alt-key.
      TerminalScreen::InputEvent next;
      if (!screen_.ReadNow(next)) {
        Queue(KeyEvent{27, false});
        break;
      }
      if (!next.functionKey && (next.code == '[' || next.code == 'O')) {
        // Esc, then "[" or "O" with more input already behind it: a key sequence that the
        // terminal's terminfo entry does not know, handed over byte by byte. It is dropped whole
        // rather than delivered as Esc and stray characters (which would open the Quit prompt).
        // "O" with nothing behind it is Alt-O.
        TerminalScreen::InputEvent after;
        if (screen_.ReadNow(after)) {
          DropUnknownSequence(next.code == '[', after);
          break;
        }
      }
      if (!next.functionKey) {
        if (const auto alt = KeyDecoder::AltKey(next.code)) {
          Queue(*alt);
          break;
        }
      }
      Queue(KeyEvent{27, false});
      Handle(next);
      break;
    }
    case KeyDecoder::Action::kSuspend:
      screen_.Suspend();
      break;
    case KeyDecoder::Action::kResize:
      screen_.OnResize();
      break;
    case KeyDecoder::Action::kNothing:
      break;
  }
}

void TerminalBackend::DropUnknownSequence(bool csi, TerminalScreen::InputEvent event) {
  // SS3 ("O") ends with one character. CSI ("[") takes parameter and intermediate bytes
  // (0x20..0x3F) up to one final byte (0x40..0x7E); anything else ends it and is handled.
  if (!csi) return;
  for (;;) {
    if (event.functionKey || event.code < 0x20 || event.code > 0x7E) {
      Handle(event);
      return;
    }
    if (event.code >= 0x40) return;
    if (!screen_.ReadNow(event)) return;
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
