// The program: the reader on the terminal, showing the volume linked into this executable.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/start_up.h"
#include "host/printer/make_printer_channel.h"
#include "host/terminal/terminal_host.h"
#include "volume/volume.h"
#include "app/command_line.h"
#include "ui/embedded_volume.h"
#include "ui/reader.h"
#include "app/reading_position.h"

// An exception that nothing catches ends the program as with the C++ runtime's own handler: its
// message on standard error, then abort(). This one leaves out the type's name, which the
// runtime's handler demangles with 40 kB of code that every start would map for a message that
// no sound run prints. Defined here, it takes the runtime's place at link time.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  const std::exception_ptr active = std::current_exception();
  if (!active) {
    std::fputs("terminate called without an active exception\n", stderr);
  } else {
    try {
      std::rethrow_exception(active);
    } catch (const std::exception& e) {
      try {
        std::fprintf(stderr, "terminate called after throwing an exception\n  what():  %s\n",
                     e.what());
      } catch (...) {
        std::fputs("terminate called after throwing an exception\n", stderr);
      }
    } catch (...) {
      std::fputs("terminate called after throwing an exception of unknown type\n", stderr);
    }
  }
  std::abort();
}
}  // namespace __gnu_cxx

int main(int argc, char** argv) {
  // The command line's text is in the locale's encoding.
  std::setlocale(LC_ALL, "");
  const std::span<const uint8_t> image = reader::EmbeddedVolumeImage();
  reader::CommandLine command =
      reader::ParseCommandLine(argc, argv, [](const char* name) { return std::getenv(name); });
  switch (command.outcome) {
    case reader::CommandLine::Outcome::kHelp:
      std::fputs(reader::UsageText(command.programName).c_str(), stdout);
      return 0;
    case reader::CommandLine::Outcome::kVersion:
      std::fputs(reader::VersionText(reader::Volume(image).header).c_str(), stdout);
      return 0;
    case reader::CommandLine::Outcome::kUsageError:
      std::fputs(command.error.c_str(), stderr);
      return 2;
    case reader::CommandLine::Outcome::kRun:
      break;
  }
  if (command.resume) {
    const std::string folder =
        reader::StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (!folder.empty()) command.options.positionFile = reader::PositionFileFor(folder, image);
  }
  return reader::RunOnTerminal(
      [] { return reader::MakePrinterChannel(std::getenv("READER_PRINTER")); },
      [&image, &command](reader::Host& host) {
        reader::Reader r(host, image, std::move(command.arguments), std::move(command.options));
        reader::ProgramEntry(r);
      });
}
