// Fuzz target: printing and send-to-file when the file or printer fails. The printer is a file
// printer channel and the export goes through the reader's own file service, both on real
// files in a scratch folder; a file-size limit makes the real writes fail at a chosen byte
// (EFBIG), a file service wrapper can fail the close, and Esc can come at a chosen keyboard
// test (one per line). Each run is checked against a run without faults on the same volume:
// - no file the command did not create or empty changes (a bystander, a file kept by the
//   overwrite question, the link of a link);
// - an erased export is gone (through a link: the link's file), and only Esc erases;
// - a kept export or print holds a leading part of the whole output: all of it, or what the
//   limit let through, or (printing after Esc) whole lines;
// - a shortened export is reported ("File write error");
// - the screen's text window is as after the fault-free run and the bottom row shows the bars,
//   the message or the quit question (an Esc that came after the command).

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "fuzz/fuzz_input.h"
#include "host/headless/headless_host.h"
#include "host/printer/device_printer_channel.h"
#include "host/program_end.h"
#include "packer/pack.h"
#include "ui/reader.h"

namespace {

namespace fs = std::filesystem;
using reader::fuzz::FuzzInput;

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "output: %s %s\n", what, detail.c_str());
  std::abort();
}

void Expect(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) Fail(what, detail);
}

constexpr char kEsc = 27;
const std::string kBystander = "a file nobody named\r\n";
const std::string kOldExport = "an export from before\r\n";
const std::string kWriteError = "  File write error.  Press Esc.  ";
const std::string kQuitQuestion = "  Quit? (Y/N) Y  ";

// What is at the export's name before the command.
enum class NameKind { kNew, kExisting, kLink };

struct Scenario {
  bool print = false;
  std::string manuscript;
  // Faults.
  std::optional<rlim_t> sizeLimit;   // bytes any file may reach
  std::optional<int> escAfterTests;  // keyboard tests before Esc shows
  bool closeFails = false;
  // Send to file.
  NameKind name = NameKind::kNew;
  char answer = 'Y';  // to the overwrite question
  // Printing.
  char printerKind = 'E';
  int pageLength = 66;
};

// The manuscript: up to the volume's 16800 lines of words, markup, hidden marks and tabs, up to
// the 255 characters a line may have with the margin.
std::string MakeManuscript(FuzzInput& in, bool long_volume) {
  static const char* const kWords[] = {
      "word",     "Text", "<b>bold</b>", "<i>it</i>",
      "<u>u</u>", "~",    "\t",          "a",
      "  ",       "end.", "─═│",         "a-rather-long-word-that-takes-up-a-good-part-of-a-line"};
  constexpr int kWordKinds = sizeof kWords / sizeof kWords[0];
  constexpr size_t kLongestLine = 255;
  const int margin = in.Below(12);
  std::string text = "@output both\n@margin " + std::to_string(margin) + "\n";
  const int lines = (1 + in.Below(250)) * (long_volume ? 67 : 1);
  for (int i = 0; i < lines; ++i) {
    const int words = in.Below(41);
    std::string line;
    size_t columns = margin;  // at most; a tab takes up to 8
    for (int w = 0; w < words; ++w) {
      const std::string word = kWords[in.Below(kWordKinds)];
      const size_t width = word == "\t" ? 8 : word.size();
      if (columns + width > kLongestLine) break;
      columns += width;
      line += word;
    }
    text += line + "\n";
  }
  return text;
}

Scenario MakeScenario(FuzzInput& in) {
  Scenario s;
  const uint8_t flags = in.Byte();
  s.print = flags & 1;
  s.closeFails = (flags & 2) != 0;
  s.name = static_cast<NameKind>(in.Below(3));
  static const char kAnswers[] = {'Y', '\r', 'N', kEsc};
  s.answer = kAnswers[in.Below(4)];
  s.printerKind = (flags & 4) ? 'H' : 'E';
  s.pageLength = (flags & 8) ? 13 + in.Below(187) : 66;
  if (flags & 16) {
    const rlim_t high = in.Byte();
    s.sizeLimit = high << 8 | in.Byte();
  }
  if (flags & 32) s.escAfterTests = in.Byte();
  s.manuscript = MakeManuscript(in, (flags & 64) != 0);
  return s;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file service whose close fails after the data reached the file (as a network file system's
// close may report).
class CloseFailingFiles : public reader::FileService {
 public:
  CloseFailingFiles(reader::FileService& inner, bool fail) : inner_(inner), fail_(fail) {}
  bool Exists(const std::string& name) override { return inner_.Exists(name); }
  bool Create(const std::string& name) override { return inner_.Create(name); }
  bool Write(std::string_view bytes) override { return inner_.Write(bytes); }
  bool Close() override { return inner_.Close() && !fail_; }
  void Erase() override { inner_.Erase(); }
  bool IsOpen() const override { return inner_.IsOpen(); }

 private:
  reader::FileService& inner_;
  bool fail_;
};

// The file-size limit while the command runs.
class SizeLimit {
 public:
  explicit SizeLimit(std::optional<rlim_t> bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    if (!bytes) return;
    rlimit limit = saved_;
    limit.rlim_cur = *bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  SizeLimit(const SizeLimit&) = delete;
  SizeLimit& operator=(const SizeLimit&) = delete;

 private:
  rlimit saved_{};
};

struct Outcome {
  std::vector<std::string> rows;  // the screen when the program waits for a key it has not got
  bool ended = false;             // the program ended (never expected here)
  bool keysLeft = false;
  bool cursorVisible = false;
  bool writeError = false;  // "File write error" was shown
  std::string printed;
  std::optional<std::string> exported;  // the export's file (through a link: its file)
  std::optional<std::string> renamed;   // what the name is when it is no longer a link
  std::string bystander;
};

Outcome Run(const Scenario& s, const std::vector<uint8_t>& image, bool faults) {
  char pattern[] = "/tmp/reader-output-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("mkdtemp");
  const fs::path folder = pattern;
  std::ofstream(folder / "bystander.txt", std::ios::binary) << kBystander;
  const NameKind name = faults ? s.name : NameKind::kNew;
  if (name == NameKind::kExisting) std::ofstream(folder / "out.txt") << kOldExport;
  if (name == NameKind::kLink) {
    std::ofstream(folder / "target.txt") << kOldExport;
    fs::create_symlink("target.txt", folder / "out.txt");
  }

  Outcome outcome;
  {
    reader::HeadlessHost::Options options;
    options.scratch = folder;
    reader::HeadlessHost host(options);
    reader::DevicePrinterChannel printer((folder / "printer.prn").string());
    printer.WaitWith(host.console());
    CloseFailingFiles files(host.files(), faults && s.closeFails);
    reader::Host services{host.video(), host.console(), host.pc(), printer, files};
    reader::Reader r(services, image, {});
    if (s.print) {
      host.Type(std::string("P") + s.printerKind + "W" + std::to_string(s.pageLength) + "\rN");
    } else {
      host.Type("TWout.txt\r");
      if (name != NameKind::kNew) host.Key(static_cast<uint8_t>(s.answer));
    }
    if (faults && s.escAfterTests) host.Key(kEsc, *s.escAfterTests);
    host.OnKeyWait(
        [&] { outcome.writeError |= host.RowText(r.state.screenRows).starts_with(kWriteError); });
    try {
      const SizeLimit limit(faults ? s.sizeLimit : std::nullopt);
      reader::ProgramEntry(r);
      outcome.ended = true;
    } catch (const reader::ScriptExhausted&) {
    } catch (const reader::ProgramEnd&) {
      outcome.ended = true;
    }
    for (int row = 1; row <= r.state.screenRows; ++row) outcome.rows.push_back(host.RowText(row));
    outcome.keysLeft = host.pendingKeys() > 0;
    outcome.cursorVisible = host.cursorVisible();
  }
  outcome.printed = ReadFile(folder / "printer.prn");
  const fs::path exportFile = folder / (name == NameKind::kLink ? "target.txt" : "out.txt");
  if (fs::exists(exportFile)) outcome.exported = ReadFile(exportFile);
  if (name == NameKind::kLink && !fs::is_symlink(folder / "out.txt")) {
    outcome.renamed = fs::exists(folder / "out.txt") ? ReadFile(folder / "out.txt") : "(gone)";
  }
  outcome.bystander = ReadFile(folder / "bystander.txt");
  fs::remove_all(folder);
  return outcome;
}

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A write beyond the file-size limit fails with EFBIG, as the reader's terminal host has it.
  std::signal(SIGXFSZ, SIG_IGN);
  FuzzInput in(data, size);
  const Scenario s = MakeScenario(in);
  const reader::PackResult packed = reader::PackManuscript(s.manuscript, "fuzz.txt");
  if (!packed.ok()) Fail("the generated manuscript does not pack", packed.errors.front());

  const Outcome clean = Run(s, packed.image, false);
  const Outcome run = Run(s, packed.image, true);
  Expect(!clean.ended && !run.ended, "the program ended");
  const std::string& whole = s.print ? clean.printed : *clean.exported;
  Expect(!whole.empty(), "the fault-free run wrote nothing");

  Expect(run.bystander == kBystander, "a file nobody named changed");
  Expect(!run.renamed, "the link was replaced", run.renamed.value_or(""));
  const bool escWaiting = s.escAfterTests.has_value();
  const bool limited = s.sizeLimit && *s.sizeLimit < whole.size();
  const std::string limitText = s.sizeLimit ? std::to_string(*s.sizeLimit) : "none";

  // The screen: the text window as after the fault-free run; the bars, the write error or the
  // quit question (Esc after the command) on the bottom row.
  for (size_t row = 1; row + 1 < run.rows.size(); ++row) {
    Expect(run.rows[row] == clean.rows[row], "text window row", std::to_string(row + 1));
  }
  const std::string& bottom = run.rows.back();
  const bool bars = bottom == clean.rows.back();
  const bool message = bottom.starts_with(kWriteError);
  Expect(bars || message || bottom.starts_with(kQuitQuestion), "bottom row", bottom);
  Expect(!bars || !run.cursorVisible, "cursor left on");

  if (s.print) {
    Expect(!run.writeError, "printing reported a write error");
    Expect(IsPrefix(run.printed, whole), "the print is no leading part of the whole print");
    if (!escWaiting) {
      Expect(run.printed == whole.substr(0, limited ? *s.sizeLimit : whole.size()),
             "the print is not what the limit let through", limitText);
    } else if (!limited && run.printed.size() < whole.size()) {
      Expect(run.printed.ends_with("\r\n"), "Esc cut a printed line");
    }
    return 0;
  }

  Expect(run.printed.empty(), "the export printed");
  if (s.name != NameKind::kNew && (s.answer == 'N' || s.answer == kEsc)) {
    Expect(run.exported == kOldExport, "a file kept by the overwrite question changed");
    Expect(bars || bottom.starts_with(kQuitQuestion), "bottom row after no", bottom);
    return 0;
  }
  if (!run.exported) {
    Expect(escWaiting && !run.keysLeft, "the export was erased without Esc");
    Expect(!run.writeError, "an erased export was reported");
    return 0;
  }
  const std::string& file = *run.exported;
  Expect(IsPrefix(file, whole), "the export is no leading part of the whole export");
  if (file.size() < whole.size()) Expect(run.writeError, "a shortened export was not reported");
  if (!escWaiting) {
    Expect(file == whole.substr(0, limited ? *s.sizeLimit : whole.size()),
           "the export is not what the limit let through", limitText);
    Expect(run.writeError == (limited || s.closeFails), "write error reported or not");
  }
  return 0;
}
