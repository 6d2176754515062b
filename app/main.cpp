// The program: the reader on the terminal (on Windows: the console), showing the volume linked into this executable.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/reading_position.h"
#include "app/start_up.h"
#include "host/printer/make_printer_channel.h"
#ifdef _WIN32
#include "host/windows/windows_host.h"
#else
#include "host/terminal/terminal_host.h"
#endif
#include "ui/embedded_volume.h"
#include "ui/reader.h"
#include "volume/volume.h"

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
#ifdef _WIN32
    // The state of a Windows user's programs on this machine.
    const char* localAppData = std::getenv("LOCALAPPDATA");
    const std::string folder =
        localAppData != nullptr && localAppData[0] != '\0' ? std::string(localAppData) + "\\reader"
                                                            : std::string();
#else
    const std::string folder =
        reader::StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
#endif
    if (!folder.empty()) command.options.positionFile = reader::PositionFileFor(folder, image);
  }
#ifdef _WIN32
  return reader::RunOnWindowsConsole(
#else
  return reader::RunOnTerminal(
#endif
      [] { return reader::MakePrinterChannel(std::getenv("READER_PRINTER")); },
      [&image, &command](reader::Host& host) {
        reader::Reader r(host, image, std::move(command.arguments), std::move(command.options));
        reader::ProgramEntry(r);
      });
}
