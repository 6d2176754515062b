#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "host/console.h"
#include "host/exit_chain.h"
#include "host/file_service.h"
#include "host/host.h"
#include "host/pc_hardware.h"
#include "host/printer_channel.h"
#include "host/terminal/controlling_terminal.h"
#include "host/terminal/signal_watch.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"

namespace reader {

// The host the real program runs on: the video memory shown on the terminal (standard input and
// output, or the controlling terminal where they are none) through terminfo, the console on it, the
// emulated PC hardware (a VGA adapter on a colour terminal, a monochrome adapter without colour or
// when NO_COLOR is set), the files of the current folder and the printer channel given. Signals
// that end the program are caught while it lives. The terminal is taken over at the program's first
// key wait, key test or sleep and given back by GiveBackTerminal or at the latest by the
// destructor.
class TerminalHost {
 public:
  // printer: where printing goes; null: a printer that is never ready.
  explicit TerminalHost(std::unique_ptr<PrinterChannel> printer);
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  Host& host() { return host_; }
  Console& console() { return console_; }
  ExitChain& exitChain() { return exitChain_; }
  PcHardware& pc() { return pc_; }
  int screenRows() const { return video_.rows(); }
  // Where the screen is drawn: standard output, or the controlling terminal.
  FILE* screenOutput() const { return options_.output; }

  // Normal mode, the user's own screen, cursor and colours back (handover: where the shell goes
  // on, for a terminal without an alternate screen). Idempotent.
  void GiveBackTerminal(
      TerminalScreen::Handover handover = TerminalScreen::Handover::kOnClearedBottomRow);
  // A signal caught from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT; SIGHUP also for key input
  // that ended), or 0.
  int PendingSignal() { return backend_.PendingSignal(); }
  // The terminal's note for standard error (TerminalScreen::Note), once it is given back.
  std::string Note() const { return screen_.Note(); }

 private:
  SignalWatch signals_;
  ControllingTerminal terminal_;
  TerminalScreen::Options options_;
  VideoMemory video_;
  TerminalScreen screen_;
  ExitChain exitChain_;
  TerminalBackend backend_;
  Console console_;
  PcHardware pc_;
  std::unique_ptr<PrinterChannel> printer_;
  std::unique_ptr<FileService> files_;
  Host host_;
};

// The program entry's frame on the terminal. Sets the locale from the environment, builds a
// TerminalHost with the printer channel makePrinter gives (makePrinter empty or returning null:
// a printer that is never ready) and runs program on it. Then:
// - the host cannot be built (no file descriptor left, say): the name, ": " and the cause go to
//   standard error and 1 is returned; the terminal is untouched.
// - ProgramEnd (Console::Halt, Console::Break, a caught signal; the exit chain has run): the
//   terminal is given back; after Ctrl-Break "^C" and a line end are written to the terminal;
//   after a signal the signal is raised again with its default action (so the parent sees it);
//   otherwise its exit code is returned.
// - program returns: the exit chain runs, the terminal is given back, 0 is returned.
// - any other exception: the exit chain runs, the terminal is given back, the name, ": " and the
//   error go to standard error, and 1 is returned.
// Where the terminal type has no entry and a family's entry stood in, one line saying so goes to
// standard error after the terminal is given back.
// A crash or std::terminate while the terminal is held gives it back too.
// programName (the executable's, without its folder) begins the messages on standard error.
int RunOnTerminal(std::function<std::unique_ptr<PrinterChannel>()> makePrinter,
                  std::function<void(Host&)> program, const std::string& programName = "reader");

}  // namespace reader
