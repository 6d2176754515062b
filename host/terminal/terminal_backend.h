#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

#include "host/console_backend.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/signal_watch.h"
#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"

namespace reader {

class Console;
class PcHardware;

// The console's keys, time and standard output on a terminal. The screen is taken over when the
// program first waits for a key, tests the keyboard or sleeps, and presented at each of these
// (at most about 60 times a second while the program only tests the keyboard). A caught signal
// ends a wait at once: TakeKey then returns a null key and PendingSignal reports the signal.
class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend(VideoMemory& video, TerminalScreen& screen, SignalWatch& signals);

  // The console and hardware whose cursor and display mode are shown; set once both exist.
  void Attach(const Console& console, const PcHardware& pc);

  bool KeyWaiting() override;
  KeyEvent TakeKey() override;
  void Sleep(int ms) override;
  void Bell() override;
  void WriteStdout(std::string_view text) override;
  int PendingSignal() override { return signals_.pending(); }
  OutputWaitEnd WaitForOutput(int fd, int timeoutMs) override;

  // Gives the terminal back; standard output written meanwhile follows.
  void GiveBack();

 private:
  void Show(bool throttled);
  // Reads every input event that is there; with none there, waits up to timeoutMs (-1: no
  // limit) for one or for a signal. True when an event was read.
  bool Pump(int timeoutMs);
  void Handle(const TerminalScreen::InputEvent& event);
  void DropUnknownSequence(bool csi, TerminalScreen::InputEvent event);
  void Queue(KeyEvent key);
  bool Deliverable() const;
  KeyEvent TakeDeliverable();
  void WaitFor(int timeoutMs, bool withInput);

  VideoMemory& video_;
  TerminalScreen& screen_;
  SignalWatch& signals_;
  const Console* console_ = nullptr;
  const PcHardware* pc_ = nullptr;
  KeyDecoder decoder_;
  std::deque<KeyEvent> keys_;
  std::string deferredStdout_;
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace reader
