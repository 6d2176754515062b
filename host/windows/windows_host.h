#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/exit_chain.h"
#include "host/host.h"
#include "host/printer_channel.h"

namespace reader {

// The host of the Windows console program: the video memory shown in a screen buffer of its own
// (the console's own buffer, with its contents, size, colours and cursor, is active again when
// the console is given back), keys from the console input, the emulated PC hardware (a VGA
// adapter, or a monochrome one when NO_COLOR is set and not empty), the files of the current folder
// and the printer channel given. Ctrl-Break, the console's close, a log-off and a shut-down end the
// program as the Linux signals do (SIGINT, SIGHUP, SIGTERM): the exit chain runs and the console is
// given back. The console is taken over at the program's first key wait, key test or sleep.
class WindowsHost {
 public:
  // printer: where printing goes; null: a printer that is never ready. Throws when the program
  // has no console.
  explicit WindowsHost(std::unique_ptr<PrinterChannel> printer);
  ~WindowsHost();
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  Host& host();
  ExitChain& exitChain();
  // The console's own screen buffer active again, its input mode restored. Idempotent.
  void GiveBackConsole();
  // Ctrl-Break (SIGINT), the console's close (SIGHUP), a log-off or shut-down (SIGTERM), or 0.
  int PendingSignal();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program entry's frame on the Windows console, as RunOnTerminal is on a terminal: the
// host built with the printer makePrinter gives, program run on it, the exit chain run, the
// console given back; "^C" after Ctrl-C; the program's name and the cause on standard error with 1
// for an error; after a signal the exit code of a program ended by Ctrl-C (STATUS_CONTROL_C_EXIT).
int RunOnWindowsConsole(std::function<std::unique_ptr<PrinterChannel>()> makePrinter,
                        std::function<void(Host&)> program, const std::string& programName);

}  // namespace reader
