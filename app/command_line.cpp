#include "app/command_line.h"

#include <getopt.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>

#include "host/cp437.h"
#include "host/shown_text.h"
#include "host/typed_fold.h"
#include "ui/help_box.h"
#include "volume/manuscript_header.h"

namespace reader {

namespace {

constexpr size_t kLongestFindText = 80;  // the find prompt's field
constexpr uint32_t kLastLineNumber = 65535;

enum OptionId : int {
  kHelp = 1000,
  kVersion,
  kLine,
  kFind,
  kResume,
  kMouse,
  kUtf8Files,
  kDump,
};

const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"line", required_argument, nullptr, kLine},
    {"find", required_argument, nullptr, kFind},
    {"resume", no_argument, nullptr, kResume},
    {"mouse", no_argument, nullptr, kMouse},
    {"utf8-files", no_argument, nullptr, kUtf8Files},
    {"dump", optional_argument, nullptr, kDump},
    {nullptr, 0, nullptr, 0},
};

std::string_view OptionName(int id) {
  for (const option& o : kOptions) {
    if (o.name != nullptr && o.val == id) return o.name;
  }
  return "";
}

// "--NAME" (no "=") of an option that takes a value: the next argument is that value.
bool TakesNextArgument(std::string_view argument) {
  if (!argument.starts_with("--") || argument.size() == 2) return false;
  if (argument.find('=') != std::string_view::npos) return false;
  const std::string_view name = argument.substr(2);
  for (const option& o : kOptions) {
    if (o.name != nullptr && o.has_arg == required_argument &&
        std::string_view(o.name).starts_with(name)) {
      return true;
    }
  }
  return false;
}

// "--licence", or as much of it as tells it from "--line" ("--lic" on): taken before getopt_long,
// so that "--li", which has always been "--line", does not become ambiguous.
bool IsLicenceOption(std::string_view argument) {
  return argument.size() >= 5 && std::string_view("--licence").starts_with(argument);
}

// A negative number ("-1", "-$C") is the scheme argument, not a cluster of short options.
bool IsNegativeNumber(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' &&
         ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '$');
}

// Decimal digits, at least 1; a line beyond the last possible one stands for the last.
std::optional<uint32_t> LineNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), kLastLineNumber + 1);
  }
  if (value == 0) return std::nullopt;
  return std::min(value, kLastLineNumber);
}

// The text to find in code page 437: characters the find prompt takes (no control characters,
// no "~" or DEL) that the code page has, 1 to 80 of them.
std::optional<std::string> FindText(const char* text, std::string& error) {
  std::string cp437;
  std::mbstate_t state{};
  const size_t length = std::strlen(text);
  size_t at = 0;
  while (at < length) {
    wchar_t wide = 0;
    const size_t used = std::mbrtowc(&wide, text + at, length - at, &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
      error = "--find: the text is not in the encoding of the locale";
      return std::nullopt;
    }
    at += used;
    const auto c = static_cast<char32_t>(wide);
    const int code = UnicodeToCp437(c);
    // A character the code page lacks is looked for as the packer stores it (ø as o).
    const std::optional<std::string_view> plain = code < 0 ? TypedFold(c) : std::nullopt;
    if (plain) {
      cp437 += *plain;
      continue;
    }
    if (code < 0x20 || code == '~' || code == 0x7F) {
      error = "--find: the text holds a character that the volume cannot hold";
      return std::nullopt;
    }
    cp437 += static_cast<char>(code);
  }
  if (cp437.empty() || cp437.size() > kLongestFindText) {
    error = "--find: the text must have 1 to 80 characters";
    return std::nullopt;
  }
  return cp437;
}

// The part of --dump=PART: "section:N" or "lines:A-B"; none (--dump alone) is the whole volume.
bool DumpPart(const char* value, DumpRequest& dump, std::string& error) {
  if (value == nullptr) return true;
  const std::string_view part(value);
  if (part.starts_with("section:")) {
    const std::optional<uint32_t> section = LineNumber(part.substr(8));
    if (section) {
      dump = {DumpRequest::Part::kSection, *section, 0};
      return true;
    }
  } else if (part.starts_with("lines:")) {
    const std::string_view range = part.substr(6);
    const size_t dash = range.find('-');
    const uint32_t first = LineNumber(range.substr(0, dash)).value_or(0);
    const uint32_t last =
        dash == std::string_view::npos ? 0 : LineNumber(range.substr(dash + 1)).value_or(0);
    if (first > 0 && first <= last) {
      dump = {DumpRequest::Part::kLines, first, last};
      return true;
    }
  }
  error = "--dump: '" + ShownUtf8(part) + "' is neither section:N nor lines:A-B (A <= B)";
  return false;
}

// A switch set in the environment: "1" on, unset, empty or "0" off.
bool Switch(const Environment& environment, const char* name, bool& on, std::string& error) {
  const char* value = environment(name);
  if (value == nullptr || std::string_view(value).empty() || std::string_view(value) == "0") {
    return true;
  }
  if (std::string_view(value) == "1") {
    on = true;
    return true;
  }
  error = std::string(name) + ": '" + ShownUtf8(value) + "' is neither 1 nor 0";
  return false;
}

bool FileEncoding(const Environment& environment, bool& utf8, std::string& error) {
  const char* value = environment("READER_FILE_ENCODING");
  if (value == nullptr) return true;
  const std::string_view name(value);
  if (name == "utf-8" || name == "UTF-8" || name == "utf8" || name == "UTF8") {
    utf8 = true;
    return true;
  }
  if (name.empty() || name == "cp437" || name == "CP437") return true;
  error = "READER_FILE_ENCODING: '" + ShownUtf8(name) + "' is neither utf-8 nor cp437";
  return false;
}

std::string ProgramName(int argc, char* const* argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "reader";
  const std::string_view path(argv[0]);
  const size_t slash = path.rfind('/');
  return ShownFileName(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

CommandLine UsageError(const std::string& programName, const std::string& message) {
  CommandLine result;
  result.outcome = CommandLine::Outcome::kUsageError;
  result.error =
      programName + ": " + message + "\nTry '" + programName + " --help' for more information.\n";
  result.programName = programName;
  return result;
}

// The options that the environment may switch on; false, with error set, for a bad value.
bool ReadEnvironment(const Environment& environment, CommandLine& result, std::string& error) {
  return Switch(environment, "READER_RESUME", result.resume, error) &&
         Switch(environment, "READER_MOUSE", result.options.mouse, error) &&
         FileEncoding(environment, result.options.utf8Files, error);
}

// The words of the command line that getopt_long is given: the options, without "+N",
// --licence, the negative numbers and what follows "--", which are taken here.
struct OptionWords {
  std::vector<char*> words;
  std::vector<std::string> afterOptions;
  bool licence = false;
};

bool SplitOptionWords(int argc, char* const* argv, CommandLine& result, OptionWords& split,
                      std::string& error) {
  split.words = {argc > 0 ? argv[0] : const_cast<char*>("reader")};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--") {
      split.afterOptions.assign(argv + i + 1, argv + argc);
      break;
    }
    if (TakesNextArgument(argument) && i + 1 < argc) {
      split.words.push_back(argv[i]);
      split.words.push_back(argv[++i]);
    } else if (IsLicenceOption(argument)) {
      split.licence = true;
    } else if (argument.starts_with('+')) {
      const std::optional<uint32_t> line = LineNumber(argument.substr(1));
      if (!line) {
        error = "'" + ShownUtf8(argument) + "' is no line number";
        return false;
      }
      result.options.startLine = *line;
    } else if (IsNegativeNumber(argument)) {
      result.arguments.emplace_back(argument);
    } else {
      split.words.push_back(argv[i]);
    }
  }
  return true;
}

// What getopt_long found besides the arguments.
struct OptionsFound {
  bool help = false;
  bool version = false;
  bool dump = false;
};

// One option that getopt_long returned (id), with optarg and optopt as it left them; false, with
// error set, for a usage error.
bool TakeOption(int id, const std::vector<char*>& words, CommandLine& result, OptionsFound& found,
                std::string& error) {
  switch (id) {
    case 1:
      result.arguments.emplace_back(optarg);
      return true;
    case kHelp:
      found.help = true;
      return true;
    case kVersion:
      found.version = true;
      return true;
    case kLine: {
      const std::optional<uint32_t> line = LineNumber(optarg);
      if (!line) {
        error = "--line: '" + ShownUtf8(optarg) + "' is no line number";
        return false;
      }
      result.options.startLine = *line;
      return true;
    }
    case kFind: {
      std::optional<std::string> text = FindText(optarg, error);
      if (!text) return false;
      result.options.findText = std::move(text);
      return true;
    }
    case kResume:
      result.resume = true;
      return true;
    case kMouse:
      result.options.mouse = true;
      return true;
    case kUtf8Files:
      result.options.utf8Files = true;
      return true;
    case kDump:
      found.dump = true;
      return DumpPart(optarg, result.dump, error);
    case ':':
      error = "option '--" + std::string(OptionName(optopt)) + "' needs a value";
      return false;
    default:  // '?'
      if (optopt >= kHelp) {
        error = "option '--" + std::string(OptionName(optopt)) + "' takes no value";
      } else if (optopt != 0) {
        error = "unknown option '-" + ShownUtf8(std::string(1, static_cast<char>(optopt))) + "'";
      } else {
        error = "unknown option '" + ShownUtf8(words[static_cast<size_t>(optind - 1)]) + "'";
      }
      return false;
  }
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* const* argv, const Environment& environment) {
  const std::string programName = ProgramName(argc, argv);
  CommandLine result;
  result.programName = programName;
  result.options.programName = programName;
  std::string error;
  // A bad value in the environment matters only to a run: --help, --version and --licence
  // still answer.
  std::string environmentError;
  const bool environmentTaken = ReadEnvironment(environment, result, environmentError);
  OptionWords split;
  if (!SplitOptionWords(argc, argv, result, split, error)) return UsageError(programName, error);
  const int count = static_cast<int>(split.words.size());
  split.words.push_back(nullptr);

  OptionsFound found;
  optind = 0;  // a fresh parse
  opterr = 0;  // the messages are the reader's own
  for (;;) {
    // "-": arguments that are no options come back in place (as 1), whatever POSIXLY_CORRECT
    // says; ":": a missing value is told apart from an unknown option.
    const int id = getopt_long(count, split.words.data(), "-:", kOptions, nullptr);
    if (id == -1) break;
    if (!TakeOption(id, split.words, result, found, error)) return UsageError(programName, error);
  }
  for (int i = optind; i < count; ++i) result.arguments.emplace_back(split.words[i]);
  result.arguments.insert(result.arguments.end(), split.afterOptions.begin(),
                          split.afterOptions.end());
  if (!environmentTaken && !found.help && !found.version && !split.licence) {
    return UsageError(programName, environmentError);
  }
  if (found.help) {
    result.outcome = CommandLine::Outcome::kHelp;
  } else if (found.version) {
    result.outcome = CommandLine::Outcome::kVersion;
  } else if (split.licence) {
    result.outcome = CommandLine::Outcome::kLicence;
  } else if (found.dump) {
    result.outcome = CommandLine::Outcome::kDump;
  }
  return result;
}

std::string UsageText(const std::string& programName) {
  return "Usage: " + programName +
         " [OPTION]... [SCHEME]\n"
         "Show the volume packed into this program, full screen.\n"
         "\n"
         "  SCHEME            colour scheme 0..18 (decimal, or hexadecimal after $); one\n"
         "                    with a plus sign (+7) only after --, since +N is a line\n"
         "  +N, --line=N      start with line N at the top of the window\n"
         "      --find=TEXT   start with a search of the whole volume for TEXT\n"
         "      --resume      reopen where the last run of this volume ended\n"
         "                    (also READER_RESUME=1)\n"
         "      --mouse       the wheel scrolls; a click opens a menu entry or runs a\n"
         "                    command of the bars (also READER_MOUSE=1)\n"
         "      --utf8-files  send-to-file writes UTF-8 with LF line ends\n"
         "                    (also READER_FILE_ENCODING=utf-8)\n"
         "      --dump[=PART] write the text to standard output and exit, as the window\n"
         "                    shows it, in the locale's encoding; PART: section:N or\n"
         "                    lines:A-B (where the book allows output to a file)\n"
         "      --help        show this help and exit\n"
         "      --version     show the version and the volume, and exit\n"
         "      --licence     show the licence and the notices of what is linked in, and exit\n"
         "\n"
         "The keys (h, ? or F1 lists them on screen; the capitals here in either case):\n" +
         KeyHelpText() +
         "\n"
         "Exit status: 0 on an orderly end, 2 for a usage error, 255 after Ctrl-C.\n";
}

std::string VersionText(const ManuscriptHeader& header) {
  return std::string("reader ") + READER_VERSION +
         "\nCopyright (c) 2026-2027 the reader developers; MIT licence; see --licence" +
         "\nVolume: " + Cp437ToUtf8(header.shortTitle()) + ", " +
         std::to_string(header.lineCount()) + (header.lineCount() == 1 ? " line" : " lines") + "\n";
}

}  // namespace reader
