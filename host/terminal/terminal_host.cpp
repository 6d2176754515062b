/*
 * Builds the host from what the terminal and environment report, runs a program on it and turns
 * the way the program ended into an exit status. Options are probed first, because the size of the
 * video memory, the screen and the emulated adapter all follow from them. Output deferred while
 * the screen is held is written when the terminal is given back, which therefore comes before the
 * outcome is reported and a signal raised again.
 */
#include "host/terminal/terminal_host.h"

#include <langinfo.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "host/local_file_service.h"
#include "host/program_end.h"
#include "host/terminal/null_printer_channel.h"

namespace reader {

namespace {

TerminalScreen::Options OptionsFromEnvironment(const ControllingTerminal& terminal) {
  TerminalScreen::Options options;
  options.input = terminal.input();
  options.output = terminal.output();
  options.rows = TerminalScreen::ProbeRows(fileno(options.output));
  const TerminalScreen::Probe probe = TerminalScreen::ProbeTerminal(options.output, options.term);
  options.depth = probe.depth;
  options.description = probe.description;
  // Depends on the setlocale call in RunOnTerminal: without it the "C" locale's codeset is read
  // and utf8 stays false.
  const char* codeset = nl_langinfo(CODESET);
  options.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return options;
}

}  // namespace

// Members are built in their declaration order in the class, not in the order of this list:
// terminal_ must stay before options_, and backend_ before console_.
TerminalHost::TerminalHost(std::unique_ptr<PrinterChannel> printer)
    : options_(OptionsFromEnvironment(terminal_)),
      video_(options_.rows),
      screen_(options_),
      backend_(video_, screen_, signals_),
      console_(video_, backend_, exitChain_),
      pc_(options_.depth == ColourDepth::kMonochrome ? Adapter::kMonochrome : Adapter::kVga,
          console_),
      printer_(printer ? std::move(printer) : std::make_unique<NullPrinterChannel>()),
      files_(std::make_unique<LocalFileService>(std::string{}, false, &console_)),
      host_{video_, console_, pc_, *printer_, *files_} {
  // The backend is built before the console that refers to it, so it gets its pointers back only
  // here.
  backend_.Attach(console_, pc_);
  printer_->WaitWith(console_);
  pc_.printerReady = [this] { return printer_->IsReady(); };
}

// Runs while backend_ and screen_ still exist; after an earlier hand-back the deferred text is
// already empty, so nothing is written twice.
TerminalHost::~TerminalHost() {
  GiveBackTerminal();
}

void TerminalHost::GiveBackTerminal(TerminalScreen::Handover handover) {
  backend_.GiveBack(handover);
}

int RunOnTerminal(std::function<std::unique_ptr<PrinterChannel>()> makePrinter,
                  std::function<void(Host&)> program) {
  std::setlocale(LC_ALL, "");
  // A printer device or pipe whose reader went away, or a file that reached the size limit, must
  // fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A host that cannot be built (no file descriptor left for the signal pipe, say) has not
  // touched the terminal: the cause is all there is to report.
  std::optional<TerminalHost> made;
  try {
    // makePrinter is called inside the try, so its exceptions also end in status 1.
    made.emplace(makePrinter ? makePrinter() : nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "reader: %s\n", error.what());
    return 1;
  }
  ProgramOutcome outcome;
  // Stays valid across the assignment below, which overwrites outcome in place.
  ProgramEnd& end = outcome.end;
  {
    TerminalHost& terminal = *made;
    outcome =
        RunWithExitChain(terminal.exitChain(), [&program, &terminal] { program(terminal.host()); });
    // Catches a signal still pending when the program ended for another reason; one already
    // recorded is kept.
    if (end.signal == 0) end.signal = terminal.PendingSignal();
    const bool orderly = outcome.fatal.empty() && !end.ctrlBreak && end.signal == 0;
    terminal.GiveBackTerminal(orderly ? TerminalScreen::Handover::kAtProgramCursor
                                      : TerminalScreen::Handover::kOnClearedBottomRow);
  }
  made.reset();
  if (ReportOutcome(outcome)) return 1;
  if (end.signal != 0) {
    SignalWatch::RaiseWithDefaultAction(end.signal);
    // Reached only if the raised signal did not end the process: SIGTERM, 15, gives 143.
    return 128 + end.signal;
  }
  return end.exitCode;
}

}  // namespace reader
