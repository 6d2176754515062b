/*
 * Turns the command line of reader-pack into a single packing run and an exit code. The arguments
 * are first parsed in full into options and operands, then checked as a combination, and only then
 * is the manuscript opened. One manuscript is read once, and its bytes go either to the series
 * code or through a single pack, an optional write and optional figures. Messages about faults go
 * to the error stream, while help, version and figures go to the output stream.
 */
#include "packer/pack_command.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "host/atomic_file.h"
#include "host/shown_text.h"
#include "packer/manuscript_file.h"
#include "packer/pack.h"
#include "packer/plain_text.h"
#include "packer/series_command.h"

#ifndef READER_VERSION
// Stands in only when the build defines no READER_VERSION.
#define READER_VERSION "0.0.0"
#endif

namespace reader {

namespace {

constexpr const char* kUsage =
    "usage: reader-pack [options] MANUSCRIPT -o IMAGE\n"
    "       reader-pack [options] --stats MANUSCRIPT\n"
    "       reader-pack [options] [--stats] --series OUT-PREFIX MANUSCRIPT\n"
    "       reader-pack [options] --stats --series MANUSCRIPT\n"
    "       reader-pack --help | --version\n";

// Printed after kUsage by --help only; a usage error shows kUsage alone.
constexpr const char* kHelp =
    "Packs a manuscript into a volume image for reader.\n"
    "\n"
    "  -o IMAGE          write the image (header and text blocks) to IMAGE\n"
    "  --stats           check and pack without writing; print lines, sections, blocks,\n"
    "                    folded characters, hidden marks, text and packed bytes, ratio\n"
    "  --series          pack a manuscript too long for one volume into the fewest volumes,\n"
    "                    cut at section starts (else at empty lines), written all or none\n"
    "                    as OUT-PREFIX-1.img, OUT-PREFIX-2.img, ... (the series' own old\n"
    "                    volumes beyond them removed); with --stats the lines, sections,\n"
    "                    blocks and ratio of each volume\n"
    "  --strict          fold and drop nothing: characters without a code page 437 form\n"
    "                    are errors\n"
    "  --gutenberg       the file is a Project Gutenberg text: the book between its\n"
    "                    *** START OF and *** END OF lines, @title from its Title: line,\n"
    "                    chapter headings as sections, the licence as a last section\n"
    "  --sections=REGEX  the file is a plain text: lines that match REGEX (ICU syntax)\n"
    "                    start sections named by the line (runs of them, a table of\n"
    "                    contents, start none)\n"
    "  --encoding NAME   read the manuscript as utf-8 (default; a file that begins with a\n"
    "                    UTF-16 byte order mark is read as UTF-16), cp1252, latin1, cp437,\n"
    "                    utf-16le or utf-16be\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 done, 1 manuscript or file error, 2 usage error.\n";

// Returns the exit code as well, so that a caller can report and leave in one statement.
int Usage(std::ostream& err, const std::string& what) {
  err << "reader-pack: " << what << "\n" << kUsage;
  return 2;
}

// Reads, packs and writes one manuscript.
int PackFile(const std::string& manuscript, const std::optional<std::string>& image, bool stats,
             bool series, const std::optional<std::string>& seriesPrefix,
             const PackOptions& options, std::ostream& out, std::ostream& err) {
  ManuscriptFile file;
  std::string error;
  if (!ReadManuscriptFile(manuscript, file, error)) {
    err << ShownFileName(manuscript) << ": " << error << "\n";
    return 1;
  }
  // Checked against the file just read and before any packing, since writing the image would
  // otherwise replace the manuscript.
  if (image && IsFileRead(*image, file)) {
    err << ShownFileName(*image) << ": the output is the manuscript itself\n";
    return 1;
  }
  // No image is set here, because --series with -o was refused before; seriesPrefix can be empty
  // only together with stats.
  if (series) return RunSeriesCommand(file, manuscript, seriesPrefix, stats, options, out, err);
  PackResult result = PackManuscript(file.bytes, manuscript, options);
  // Errors and warnings are shown whether or not packing succeeded; notes wait until it has.
  for (const std::string& line : result.errors) err << line << "\n";
  for (const std::string& line : result.warnings) err << line << "\n";
  // A hint in addition to the errors above; the exit code is still 1.
  if (result.tooLarge)
    err << ShownFileName(manuscript) << ": reader-pack --series OUT-PREFIX "
        << ShownFileName(manuscript) << " packs it into a series of volumes\n";
  if (!result.ok()) return 1;
  for (const std::string& line : result.notes) err << line << "\n";
  // With --stats alone there is no image and the write is skipped. With both, the figures appear
  // only after a successful write.
  if (image && !WriteFileAtomically(*image, result.image, error)) {
    err << ShownFileName(*image) << ": cannot write the image: " << error << "\n";
    return 1;
  }
  if (stats) out << FormatStats(result.stats);
  return 0;
}

}  // namespace

int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> manuscript;
  std::optional<std::string> image;
  bool stats = false;
  bool series = false;
  // Kept in order and interpreted after the loop, because --series may come after them and changes
  // what they mean.
  std::vector<std::string> operands;
  PackOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Arguments are handled left to right: "--help --bogus" shows the help and returns 0, "--bogus
    // --help" is a usage error.
    if (arg == "--help" || arg == "-h") {
      out << kUsage << "\n" << kHelp;
      return 0;
    }
    if (arg == "--version") {
      out << "reader-pack " << READER_VERSION << "\n";
      return 0;
    }
    if (arg == "--stats") {
      stats = true;
    } else if (arg == "--series") {
      series = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--gutenberg") {
      options.gutenberg = true;
    } else if (arg.rfind("--sections=", 0) == 0) {
      // 11 is the length of "--sections=", so "--sections=^CANTO" leaves "^CANTO".
      options.sections = arg.substr(11);
      // An empty pattern would select the built-in chapter headings in the plain-text import, so
      // it cannot be given explicitly.
      if (options.sections.empty()) return Usage(err, "--sections needs a pattern");
      // Compiled here for the message: the import compiles it again without reporting a fault, and
      // would then find no headings.
      if (const std::string fault = CheckSectionPattern(options.sections); !fault.empty())
        return Usage(err, "--sections: " + fault);
    } else if (arg == "-o" || arg == "--encoding") {
      if (i + 1 == args.size()) return Usage(err, arg + " needs a value");
      // Takes the next argument as it stands, even one that begins with "-", and moves i past it.
      const std::string& value = args[++i];
      if (arg == "-o") {
        if (image) return Usage(err, "-o is given twice");
        image = value;
      } else {
        auto encoding = ParseEncodingName(value);
        if (!encoding) return Usage(err, "unknown encoding " + ShownUtf8(value));
        // A repeated --encoding replaces the earlier one, unlike -o.
        options.encoding = *encoding;
      }
    } else if (arg.rfind("--encoding=", 0) == 0) {
      auto encoding = ParseEncodingName(arg.substr(11));
      if (!encoding) return Usage(err, "unknown encoding " + ShownUtf8(arg.substr(11)));
      options.encoding = *encoding;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to get here and counts as an operand; a bare "--sections" without
      // "=" does end here.
      return Usage(err, "unknown option " + ShownUtf8(arg));
    } else {
      operands.push_back(arg);
    }
  }
  std::optional<std::string> seriesPrefix;
  // "--series out/book book.txt" gives the prefix "out/book"; "--stats --series book.txt" leaves
  // it unset.
  if (series && operands.size() == 2) seriesPrefix = operands[0];
  if (series && image) return Usage(err, "--series names its images OUT-PREFIX-N.img; no -o");
  // The images' names must be names of their own: not "-1.img" in a folder (which commands
  // would take for an option), nor a folder's name.
  if (seriesPrefix) {
    // Without a slash, npos + 1 wraps to 0 and the whole prefix is the base; "out/book" gives
    // "book", and "out/" gives an empty base, which is refused.
    const std::string base = seriesPrefix->substr(seriesPrefix->find_last_of('/') + 1);
    if (base.empty() || base[0] == '-')
      return Usage(err, "OUT-PREFIX \"" + ShownFileName(*seriesPrefix) +
                            "\" must end in a name that does not begin with \"-\"");
  }
  if (series && !seriesPrefix && !stats && operands.size() == 1)
    return Usage(err, "--series needs OUT-PREFIX before the manuscript (or --stats)");
  // Three operands with --series leave seriesPrefix unset, so the limit is 1 and they are refused
  // too.
  if (operands.size() > (seriesPrefix ? 2u : 1u))
    return Usage(err, "only one manuscript can be packed at a time");
  // The manuscript comes last in both forms, after the prefix if there is one.
  if (!operands.empty()) manuscript = operands.back();
  if (!manuscript) return Usage(err, "no manuscript given");
  if (!image && !stats && !seriesPrefix)
    return Usage(err, "no image given (-o IMAGE) and no --stats");

  // Memory runs out only on a manuscript far beyond any volume, or under a tight limit: that is
  // a message like any other failure, never an abort.
  try {
    return PackFile(*manuscript, image, stats, series, seriesPrefix, options, out, err);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc does not derive from std::runtime_error, so it needs a handler of its own.
    err << ShownFileName(*manuscript) << ": not enough memory to pack the manuscript\n";
    return 1;
  } catch (const std::runtime_error& e) {  // the Unicode data cannot be loaded
    err << "reader-pack: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace reader
