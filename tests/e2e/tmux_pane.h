#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace reader::e2e {

// One cell of a captured pane: its character (UTF-8) and its colours as ANSI colour numbers
// (0..15, or 16..255; -1 for the terminal's default).
struct PaneCell {
  std::string ch = " ";
  int fg = -1;
  int bg = -1;
};

struct PaneRow {
  std::vector<PaneCell> cells;
  std::string Text() const;                     // the characters, UTF-8
  std::string Text(int col, int length) const;  // 1-based column
};

// A private tmux server with one pane of 80 x rows running a shell command, for driving a
// full-screen program through a real terminal (TERM=xterm-256color). The command's shell runs
// in a scratch folder in $TMPDIR, which `dir()` names and which also holds the server's socket;
// the server and the folder go away with the object.
// A program built with the sanitizers writes their reports to that folder, and a report found
// there when the pane goes away fails the running test.
class TmuxPane {
 public:
  TmuxPane(int rows, const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  static bool Available();

  // tmux send-keys arguments, e.g. "NPage", "M-c", "q".
  void SendKeys(const std::string& keys);
  // Pastes bytes into the pane as they are (no bracketed paste).
  void Paste(const std::string& bytes);
  // Closes the pane, and with it the terminal of the program in it (a hang-up).
  void Close();
  std::vector<PaneRow> Capture();
  // Captures until pred holds or the time runs out; returns the last capture and whether pred
  // held.
  bool WaitFor(const std::function<bool(const std::vector<PaneRow>&)>& pred,
               std::vector<PaneRow>& rows,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the file to appear in dir(); a file that is read after this is renamed into place
  // whole (echo > code.tmp; mv code.tmp code.txt), so that it has all of its text when it is there.
  bool WaitForFile(const std::string& name,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::string ReadFile(const std::string& name) const;
  // Resizes the window (the pane) to columns x rows; later captures have that many rows.
  void Resize(int columns, int rows);
  // tmux's value of a format, e.g. "#{alternate_on}".
  std::string Display(const std::string& format);
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::string Tmux(const std::string& args);
  void ExpectNoSanitizerReport() const;
  std::filesystem::path dir_;
  std::string socket_;
  int rows_;
};

// Whether the pane's bottom row is the reader's bottom bar, whole: its line field at the start
// and <Q>uit at the end. A prompt or a message drawn over the start of the bar leaves the rest
// of it standing, so "<Q>uit" alone is there while the reader still takes the keys of a prompt or
// is still sending, which reads the keys typed meanwhile; a key sent then is lost.
bool ShowsBottomBar(const std::vector<PaneRow>& rows);

// A shell word that stands for `text`.
std::string ShellQuote(const std::string& text);

}  // namespace reader::e2e
