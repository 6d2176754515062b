/*
 * Drives a program inside a private tmux server by running tmux commands through the shell and
 * reading what they print. The constructor makes a scratch folder and starts the session there;
 * later calls reach that server through the socket path kept in the object. A capture travels from
 * tmux's text through an escape-sequence parser into a grid of coloured cells, and the waiting
 * calls repeat this until a condition holds or time runs out. The row count set at the start or by
 * a resize fixes the height of later grids.
 */
#include "tests/e2e/tmux_pane.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace reader::e2e {

namespace {

// Returns only what the command prints; its exit status is dropped, and a pipe that cannot be
// opened gives an empty string.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Applies one SGR sequence's parameters to the running colours.
void ApplySgr(const std::vector<int>& params, int& fg, int& bg) {
  if (params.empty()) {
    fg = bg = -1;
    return;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      fg = bg = -1;
    } else if (p >= 30 && p <= 37) {
      fg = p - 30;
    } else if (p == 39) {
      fg = -1;
    } else if (p >= 40 && p <= 47) {
      bg = p - 40;
    } else if (p == 49) {
      bg = -1;
    } else if (p >= 90 && p <= 97) {
      fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      bg = p - 100 + 8;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      (p == 38 ? fg : bg) = params[i + 2];
      // Skips the 5 and the colour number. In 38;5;31 the foreground becomes 31; without the skip,
      // 31 would then be read as a code of its own and set it to 1.
      i += 2;
    }
  }
}

std::vector<PaneRow> ParseCapture(const std::string& text, int rows) {
  std::vector<PaneRow> out;
  // The colours live outside the loop, so they carry over from one cell to the next and across
  // line ends until a sequence changes them.
  int fg = -1, bg = -1;
  PaneRow row;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out.push_back(std::move(row));
      row = PaneRow();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      std::vector<int> params;
      // -1 means no digit seen yet, which tells an empty parameter from a written 0.
      int value = -1;
      while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) ||
                                 text[j] == ';' || text[j] == ':')) {
        if (text[j] == ';' || text[j] == ':') {
          params.push_back(value < 0 ? 0 : value);
          value = -1;
        } else {
          value = (value < 0 ? 0 : value * 10) + (text[j] - '0');
        }
        ++j;
      }
      // An empty parameter counts as 0, so "1;" gives {1, 0}, while a sequence with no parameters
      // leaves the list empty, which ApplySgr takes as a reset.
      if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
      if (j < text.size() && text[j] == 'm') ApplySgr(params, fg, bg);
      i = j + 1;
    } else if (c == 0x1B) {
      i += 2;
    } else {
      // The lead byte gives the length of the UTF-8 character: 0xE2 is below 0xF0, so three bytes
      // go into one cell.
      size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      row.cells.push_back({text.substr(i, len), fg, bg});
      i += len;
    }
  }
  if (!row.cells.empty()) out.push_back(std::move(row));
  // Missing rows are filled with blanks and surplus ones dropped; each row is likewise brought to
  // 80 cells.
  out.resize(static_cast<size_t>(rows));
  for (PaneRow& r : out) r.cells.resize(80);
  return out;
}

// The environment that sends the sanitizers' reports (of a program built with them) to files
// sanitizer.PID in dir instead of the pane's screen, which goes away with the pane. Options
// given to the test are kept.
std::string SanitizerLogEnvironment(const std::filesystem::path& dir) {
  std::string environment;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* given = std::getenv(name);
    // Options already given come first, joined by a colon: "a=1" becomes "a=1:log_path=...".
    std::string value = given != nullptr && given[0] != '\0' ? std::string(given) + ":" : "";
    value += "log_path=" + (dir / "sanitizer").string();
    // The trailing space lets the assignments stand directly before the command they apply to.
    environment += std::string(name) + "=" + ShellQuote(value) + " ";
  }
  return environment;
}

}  // namespace

std::string PaneRow::Text() const {
  return Text(1, static_cast<int>(cells.size()));
}

std::string PaneRow::Text(int col, int length) const {
  std::string text;
  // Columns count from 1, so Text(1, 14) reads cells 0 to 13; a length past the end of the row is
  // cut short. col must be at least 1.
  for (int c = col; c < col + length && c <= static_cast<int>(cells.size()); ++c) {
    text += cells[static_cast<size_t>(c - 1)].ch;
  }
  return text;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
      // added and the word reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool TmuxPane::Available() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxPane::TmuxPane(int rows, const std::string& command) : rows_(rows) {
  std::string pattern = (std::filesystem::temp_directory_path() / "reader-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder in " << pattern;
  }
  dir_ = pattern;
  // The server's socket in the scratch folder too, so that it goes away with it.
  socket_ = (dir_ / "tmux.sock").string();
  {
    // The enclosing block closes the file, so its text is on disk before tmux reads it.
    std::ofstream conf(dir_ / "tmux.conf");
    conf << "set -g status off\nset -g default-terminal xterm-256color\n"
         << "set -g escape-time 0\n";
  }
  // The command is quoted here for the inner sh and again below as part of the whole line, once
  // for each shell that unpacks it.
  const std::string shell = "cd " + ShellQuote(dir_.string()) + " && TERM=xterm-256color " +
                            SanitizerLogEnvironment(dir_) + "exec sh -c " + ShellQuote(command);
  Tmux("-f " + ShellQuote((dir_ / "tmux.conf").string()) + " new-session -d -s e2e -x 80 -y " +
       std::to_string(rows) + " " + ShellQuote(shell));
}

TmuxPane::~TmuxPane() {
  // The order matters: the server is stopped first, then the reports are read, and only then is
  // the folder that holds them removed.
  Tmux("kill-server");
  ExpectNoSanitizerReport();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void TmuxPane::ExpectNoSanitizerReport() const {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("sanitizer.")) {
      ADD_FAILURE() << "the sanitizers reported on a program in the pane (" << name << "):\n"
                    << ReadFile(name);
    }
  }
}

std::string TmuxPane::Tmux(const std::string& args) {
  // Error output is discarded, so a failing tmux command shows only as missing output.
  return Run("tmux -S " + ShellQuote(socket_) + " " + args + " 2>/dev/null");
}

void TmuxPane::SendKeys(const std::string& keys) {
  // The keys go in unquoted so that the shell splits them: "whole.txt Enter" is two arguments, and
  // options such as -H pass through.
  Tmux("send-keys -t e2e " + keys);
}

void TmuxPane::Paste(const std::string& bytes) {
  const std::filesystem::path file = dir_ / "paste.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // load-buffer reads it.
  std::ofstream(file, std::ios::binary) << bytes;
  Tmux("load-buffer -b paste " + ShellQuote(file.string()));
  // -r keeps line feeds as they are, and -d deletes the buffer after the paste.
  Tmux("paste-buffer -d -r -b paste -t e2e");
}

void TmuxPane::Close() {
  Tmux("kill-pane -t e2e");
}

std::vector<PaneRow> TmuxPane::Capture() {
  // -e keeps the colour sequences for the parser, and -N keeps trailing spaces.
  return ParseCapture(Tmux("capture-pane -p -e -N -t e2e"), rows_);
}

bool TmuxPane::WaitFor(const std::function<bool(const std::vector<PaneRow>&)>& pred,
                       std::vector<PaneRow>& rows, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    rows = Capture();
    // The condition is tested before the deadline, so even a zero timeout gets one capture.
    if (pred(rows)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool TmuxPane::WaitForFile(const std::string& name, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(dir_ / name)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool ShowsBottomBar(const std::vector<PaneRow>& rows) {
  // rows must not be empty, since back() needs a last row.
  const std::string bottom = rows.back().Text();
  return bottom.starts_with(" L:") && bottom.find("<Q>uit") != std::string::npos;
}

std::string TmuxPane::ReadFile(const std::string& name) const {
  std::ifstream in(dir_ / name);
  std::stringstream text;
  // A file that cannot be opened yields an empty string.
  text << in.rdbuf();
  return text.str();
}

void TmuxPane::Resize(int columns, int rows) {
  Tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  // Capture passes this count to ParseCapture, so it must follow the window's new height.
  rows_ = rows;
}

std::string TmuxPane::Display(const std::string& format) {
  // tmux ends the value with a newline, which is stripped so that callers can compare with "0" or
  // "1".
  std::string value = Tmux("display-message -p -t e2e " + ShellQuote(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

}  // namespace reader::e2e
