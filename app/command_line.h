#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/reader_options.h"

namespace reader {

class ManuscriptHeader;

// The reader's command line, in the Unix way (getopt_long): options anywhere, "--" ends them,
// one argument that is no option is the colour scheme (a negative number such as -1 counts as
// such an argument). Every option but --help and --version may also be set in the environment.
// What --dump asks for: the whole volume, a section, or a range of lines.
struct DumpRequest {
  enum class Part { kWhole, kSection, kLines };
  Part part = Part::kWhole;
  uint32_t first = 0;  // the section, or the first line
  uint32_t last = 0;   // the last line (65535 stands for any beyond)
};

struct CommandLine {
  enum class Outcome {
    kRun,         // options and arguments are set
    kHelp,        // --help: show UsageText, exit 0
    kVersion,     // --version: show VersionText, exit 0
    kDump,        // --dump: write the text to standard output (app/dump.h), dump is set
    kUsageError,  // error holds the message lines; exit 2
  };
  Outcome outcome = Outcome::kRun;
  DumpRequest dump;
  ReaderOptions options;               // all but positionFile
  bool resume = false;                 // --resume or READER_RESUME=1
  std::vector<std::string> arguments;  // the arguments that are no options
  std::string error;
  std::string programName;  // as it was called, without its folder
};

// The value of an environment variable, or null.
using Environment = std::function<const char*(const char* name)>;

// Parses argv (argv[0] is the program's name) and the variables READER_RESUME, READER_MOUSE and
// READER_FILE_ENCODING. The text of --find is taken in the locale's encoding (LC_CTYPE) and
// held as code page 437. Uses getopt_long, whose state is process-wide: one parse at a time.
CommandLine ParseCommandLine(int argc, char* const* argv, const Environment& environment);

// The help text for --help and the version text for --version (the volume's title in UTF-8).
std::string UsageText(const std::string& programName);
std::string VersionText(const ManuscriptHeader& header);

}  // namespace reader
