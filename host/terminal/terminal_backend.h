#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

#include "host/console_backend.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_reader.h"
#include "host/terminal/signal_watch.h"
#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"

namespace reader {

class Console;
class PcHardware;

// The console's keys, time and standard output on a terminal. The screen is taken over when the
// program first waits for a key, tests the keyboard or sleeps, and presented at each of these
// (at most about 60 times a second while the program only tests the keyboard). A caught signal
// ends a wait at once: TakeKey then returns a null key and PendingSignal reports the signal. Key
// input that ends (end of file, a hang-up, a read error) counts as a caught SIGHUP.
class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend(VideoMemory& video, TerminalScreen& screen, SignalWatch& signals);

  // The console and hardware whose cursor and display mode are shown; set once both exist.
  void Attach(const Console& console, const PcHardware& pc);

  bool KeyWaiting() override;
  // Looks at the key input only when kRunLookInterval has passed since the last look or a key
  // read before is waiting; in between it costs a clock read.
  bool KeyWaitingDuringRun() override;
  static constexpr auto kRunLookInterval = std::chrono::milliseconds(5);
  KeyEvent TakeKey() override;
  void Sleep(int ms) override;
  void Bell() override;
  void WriteStdout(std::string_view text) override;
  void WriteStderr(std::string_view text) override;
  void TrackMouse() override { screen_.WantMouse(); }
  int PendingSignal() override;
  int TakeResize() override;
  OutputWaitEnd WaitForOutput(int fd, int timeoutMs) override;

  // Gives the terminal back (handover: where the shell goes on); standard output and standard
  // error written meanwhile follow.
  void GiveBack(TerminalScreen::Handover handover);

 private:
  void Show(bool throttled);
  // The terminal's height changed and the video memory has not followed yet.
  bool ResizeWaiting() const;
  // Reads every input event that is there; with none there, waits up to timeoutMs (-1: no
  // limit) for one or for a signal. True when an event was read.
  bool Pump(int timeoutMs);
  void Apply(const KeyDecoder::Result& result);
  void Queue(KeyEvent key);
  bool Deliverable() const;
  KeyEvent TakeDeliverable();
  // Waits up to timeoutMs for a signal and, withInput, for key input; returns what poll
  // reported for the key input (0: nothing). A resize ends a wait for input.
  short WaitFor(int timeoutMs, bool withInput);

  VideoMemory& video_;
  TerminalScreen& screen_;
  SignalWatch& signals_;
  const Console* console_ = nullptr;
  const PcHardware* pc_ = nullptr;
  KeyReader reader_;
  bool inputEnded_ = false;
  std::deque<KeyEvent> keys_;
  std::string deferredStdout_;
  std::string deferredStderr_;
  std::chrono::steady_clock::time_point lastShown_{};
  std::chrono::steady_clock::time_point lastLooked_{};  // at the key input, by KeyWaiting
};

}  // namespace reader
