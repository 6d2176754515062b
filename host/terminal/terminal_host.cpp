#include "host/terminal/terminal_host.h"

#include <langinfo.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "host/local_file_service.h"
#include "host/program_end.h"
#include "host/terminal/null_printer_channel.h"

namespace reader {

namespace {

TerminalScreen::Options OptionsFromEnvironment() {
  TerminalScreen::Options options;
  options.input = stdin;
  options.output = stdout;
  options.rows = TerminalScreen::ProbeRows(fileno(stdout));
  options.depth = TerminalScreen::ProbeColourDepth(stdout, {});
  const char* codeset = nl_langinfo(CODESET);
  options.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return options;
}

}  // namespace

TerminalHost::TerminalHost(std::unique_ptr<PrinterChannel> printer)
    : options_(OptionsFromEnvironment()),
      video_(options_.rows),
      screen_(options_),
      backend_(video_, screen_, signals_),
      console_(video_, backend_, exitChain_),
      pc_(options_.depth == ColourDepth::kMonochrome ? Adapter::kMonochrome : Adapter::kVga,
          console_),
      printer_(printer ? std::move(printer) : std::make_unique<NullPrinterChannel>()),
      files_(std::make_unique<LocalFileService>(std::filesystem::path{}, false, &console_)),
      host_{video_, console_, pc_, *printer_, *files_} {
  backend_.Attach(console_, pc_);
  printer_->WaitWith(console_);
  pc_.printerReady = [this] { return printer_->IsReady(); };
}

TerminalHost::~TerminalHost() {
  GiveBackTerminal();
}

void TerminalHost::GiveBackTerminal() {
  backend_.GiveBack();
}

int RunOnTerminal(std::function<std::unique_ptr<PrinterChannel>()> makePrinter,
                  std::function<void(Host&)> program) {
  std::setlocale(LC_ALL, "");
  // A printer device or pipe whose reader went away, or a file that reached the size limit, must
  // fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  ProgramEnd end;
  std::string fatal;
  {
    TerminalHost terminal(makePrinter ? makePrinter() : nullptr);
    try {
      program(terminal.host());
      terminal.exitChain().Run();
    } catch (const ProgramEnd& programEnd) {
      end = programEnd;
    } catch (const std::exception& error) {
      fatal = error.what();
    } catch (...) {
      fatal = "unexpected error";
    }
    if (!fatal.empty()) {
      try {
        terminal.exitChain().Run();
      } catch (...) {
        // The program is ending on an error already.
      }
    }
    if (end.signal == 0) end.signal = terminal.PendingSignal();
    terminal.GiveBackTerminal();
  }
  if (end.ctrlBreak) {
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
  }
  if (!fatal.empty()) {
    std::fprintf(stderr, "reader: %s\n", fatal.c_str());
    return 1;
  }
  if (end.signal != 0) {
    SignalWatch::RaiseWithDefaultAction(end.signal);
    return 128 + end.signal;
  }
  return end.exitCode;
}

}  // namespace reader
