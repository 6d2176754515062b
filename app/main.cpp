// The program: the reader on the terminal (on Windows: the console; in a web build: in the
// page), showing the volume linked into this executable.

#ifndef _WIN32
#include <sys/auxv.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/command_line.h"
#include "app/dump.h"
#include "app/reading_position.h"
#include "app/start_up.h"
#ifdef __EMSCRIPTEN__
#include "host/web/page_query.h"
#include "host/web/web_host.h"
#else
#include "host/printer/make_printer_channel.h"
#ifdef _WIN32
#include "host/windows/windows_host.h"
#else
#include "host/terminal/terminal_host.h"
#endif
#endif
#include "ui/embedded_volume.h"
#include "ui/reader.h"
#include "volume/volume.h"

#ifdef __EMSCRIPTEN__
// In the page the query string is the command line, and there is no environment.
int main() {
  const std::span<const uint8_t> image = reader::EmbeddedVolumeImage();
  const reader::PageArguments page = reader::ParsePageQuery(reader::PageQuery());
  std::vector<std::string> words{"reader"};
  words.insert(words.end(), page.arguments.begin(), page.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  reader::CommandLine command = reader::ParseCommandLine(
      static_cast<int>(words.size()), argv.data(), [](const char*) { return nullptr; });
  switch (command.outcome) {
    case reader::CommandLine::Outcome::kHelp:
      reader::ShowInPage(reader::UsageText(command.programName));
      return 0;
    case reader::CommandLine::Outcome::kVersion:
      reader::ShowInPage(reader::VersionText(reader::Volume(image).header));
      return 0;
    case reader::CommandLine::Outcome::kLicence:
      reader::ShowInPage(reader::LicenceText());
      return 0;
    case reader::CommandLine::Outcome::kDump:
      // A page has no standard output to write the text to.
      reader::ShowInPage(command.programName + ": --dump needs a terminal's standard output");
      return 2;
    case reader::CommandLine::Outcome::kUsageError:
      reader::ShowInPage(command.error);
      return 2;
    case reader::CommandLine::Outcome::kRun:
      break;
  }
  std::string stateFile;
  if (command.resume) stateFile = reader::PositionFileFor(reader::kPageStateFolder, image);
  command.options.positionFile = stateFile;
  return reader::RunInPage(page.rows, stateFile, [&image, &command](reader::Host& host) {
    reader::Reader r(host, image, std::move(command.arguments), std::move(command.options));
    reader::ProgramEntry(r);
  });
}
#else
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
    case reader::CommandLine::Outcome::kDump:
      return reader::DumpText(reader::Volume(image), command.dump, command.programName,
                              STDOUT_FILENO, stderr);
    case reader::CommandLine::Outcome::kLicence:
      std::fputs(reader::LicenceText(), stdout);
#ifndef _WIN32
      // No program interpreter: the C library is linked in too.
      if (getauxval(AT_BASE) == 0) std::fputs(reader::StaticLicenceText(), stdout);
#endif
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
    const std::string folder = localAppData != nullptr && localAppData[0] != '\0'
                                   ? std::string(localAppData) + "\\reader"
                                   : std::string();
    if (folder.empty()) command.options.positionProblem = "LOCALAPPDATA is not set";
#else
    const std::string folder = reader::StateFolder(
        std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), command.options.positionProblem);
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
      },
      command.programName);
}
#endif
