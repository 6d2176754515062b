// Terminal faults end to end: the reader on a long generated text (a section per chapter) in a tmux
// pane, ended by SIGTERM, SIGHUP and Ctrl-C in each modal state, stopped with Ctrl-Z and
// continued with fg, resized and shrunk while dialogues wait, and ended in the middle of an
// export. After each end the terminal must be in normal mode with the exit code the platform
// gives: 128 + the signal for a signal, 255 for Ctrl-C, 0 for q.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_pane.h"

namespace reader::e2e {
namespace {

constexpr int kRows = 25;

// How the reader is started in the pane: shell commands first (e.g. "ulimit -f 8;"), words
// before it (e.g. "setsid -w"), redirections after it, an environment setting, and whether the
// shell ignores SIGHUP (then the reader is started with it ignored, and the shell ends after the
// reader instead of waiting on).
struct Start {
  std::string prelude;  // runs in the shell before the reader starts
  std::string before;
  std::string redirect;
  std::string environment;
  bool ignoreHangUp = false;
  int rows = kRows;  // the pane's height at the start
};

// The shell around one run: job control on (so Ctrl-Z stops the reader and the shell goes on),
// the terminal settings before and after, a line of the user's own screen, the reader's pid, its
// exit code; a stopped reader is continued with fg once the file "resume" exists.
std::string RunScript(const Start& start = {}) {
  const std::string script =
      std::string(start.ignoreHangUp ? "trap '' HUP; " : "") + "set -m; " + start.prelude +
      " stty -a > before.txt; echo USER-SCREEN-MARKER; " + start.environment +
      " READER_PRINTER=./out.prn sh -c 'echo $$ > pid.tmp; mv pid.tmp reader.pid; exec " +
      start.before + " \"$0\" " + start.redirect + "' " + ShellQuote(READER_FAULTS_BINARY) +
      "; rc=$?; "
      "if [ $rc = 148 ]; then stty -a > stopped.txt; echo stopped > stopped.flag; "
      "while [ ! -e resume ]; do sleep 0.05; done; fg > /dev/null; rc=$?; fi; "
      "stty -a > after.txt; echo AFTER-MARKER; echo $rc > code.tmp; mv code.tmp code.txt; " +
      (start.ignoreHangUp ? "" : "exec sleep 600");
  return "exec bash -c " + ShellQuote(script);
}

// stty -a without the window size, which a resize changes.
std::string Modes(std::string stty) {
  const size_t rows = stty.find("rows ");
  const size_t line = stty.find("line =");
  if (rows != std::string::npos && line != std::string::npos && rows < line) {
    stty.erase(rows, line - rows);
  }
  return stty;
}

std::string Screen(const std::vector<PaneRow>& rows) {
  std::string text;
  for (const PaneRow& row : rows) text += row.Text() + "\n";
  return text;
}

enum class State { kMenu, kPrompt, kInfoBox, kPrintPause, kFileName, kText, kHelpBox, kQuit };
enum class Fault { kSigterm, kSighup, kCtrlC, kTerminalCloses };

const char* StateName(State s) {
  switch (s) {
    case State::kMenu:
      return "Menu";
    case State::kPrompt:
      return "Prompt";
    case State::kInfoBox:
      return "InfoBox";
    case State::kPrintPause:
      return "Printing";
    case State::kFileName:
      return "SendingToFile";
    case State::kText:
      return "Text";
    case State::kHelpBox:
      return "HelpBox";
    case State::kQuit:
      return "QuitPrompt";
  }
  return "?";
}

class ReaderPane {
 public:
  explicit ReaderPane(const Start& start = {}) : pane_(start.rows, RunScript(start)) {}

  TmuxPane& pane() { return pane_; }

  // Waits until the screen shows text somewhere; fails the test when it never does.
  bool WaitForText(const std::string& text, std::vector<PaneRow>* shown = nullptr) {
    std::vector<PaneRow> rows;
    const bool ok = pane_.WaitFor(
        [&](const std::vector<PaneRow>& r) { return Screen(r).find(text) != std::string::npos; },
        rows);
    if (shown) *shown = rows;
    EXPECT_TRUE(ok) << "the screen never showed \"" << text << "\":\n" << Screen(rows);
    return ok;
  }

  void Keys(const std::string& keys) { pane_.SendKeys(keys); }
  // A lone Esc, then the escape delay, so that the next key is not taken as Alt with it.
  void Escape() {
    pane_.SendKeys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // The reader screen with its bottom bar (no dialogue on the bottom row).
  bool WaitForReaderScreen() {
    std::vector<PaneRow> rows;
    const bool ok = pane_.WaitFor(ShowsBottomBar, rows);
    EXPECT_TRUE(ok) << "no reader screen:\n" << Screen(rows);
    return ok;
  }

  int Pid() {
    EXPECT_TRUE(pane_.WaitForFile("reader.pid"));
    return std::stoi(pane_.ReadFile("reader.pid"));
  }
  void Signal(int signal) { ASSERT_EQ(::kill(Pid(), signal), 0); }

  // From the reader screen: P, Epson, the whole volume, page length 66, then the answer to the
  // pause question.
  bool StartPrint(const std::string& pauseAnswer) {
    Keys("p");
    if (!WaitForText("<H>ewlett")) return false;
    Keys("Enter");
    if (!WaitForText("<W>hole")) return false;
    Keys("w");
    if (!WaitForText("Printing page length:")) return false;
    Keys("Enter");
    if (!WaitForText("Pause after each page")) return false;
    Keys(pauseAnswer);
    return true;
  }

  // From the start (the contents menu) into a state.
  bool Enter(State state) {
    if (!WaitForText("CHAPTER 31")) return false;
    if (state == State::kMenu) return true;
    Keys("Enter");
    if (!WaitForReaderScreen()) return false;
    switch (state) {
      case State::kPrompt:
        Keys("f");
        return WaitForText("Text to find:");
      case State::kInfoBox:
        Keys("i");
        return WaitForText("A novel, with a section per chapter.");
      case State::kPrintPause:
        return StartPrint("y") && WaitForText("Continue with next page");
      case State::kFileName:
        Keys("t");
        if (!WaitForText("<W>hole")) return false;
        Keys("w");
        return WaitForText("Filename to send to:");
      case State::kText:
        return true;
      case State::kHelpBox:
        Keys("h");
        return WaitForText("Any key closes this list");
      case State::kQuit:
        Escape();
        return WaitForText("Quit? (Y/N)");
      case State::kMenu:
        break;
    }
    return true;
  }

  // The end: the exit code, the terminal as it was before, the user's screen back with "^C"
  // after Ctrl-C, the main screen and a visible cursor.
  void ExpectGivenBack(int exitCode, bool ctrlC) {
    ASSERT_TRUE(pane_.WaitForFile("code.txt")) << Screen(pane_.Capture());
    EXPECT_EQ(pane_.ReadFile("code.txt"), std::to_string(exitCode) + "\n");
    EXPECT_EQ(Modes(pane_.ReadFile("after.txt")), Modes(pane_.ReadFile("before.txt")))
        << "terminal modes";
    // The shell may say how the job ended ("Terminated", "Stopped") before it goes on.
    std::vector<PaneRow> rows;
    const auto markerAt = [](const std::vector<PaneRow>& r, size_t row) {
      return r[row].Text().starts_with("AFTER-MARKER");
    };
    EXPECT_TRUE(pane_.WaitFor(
        [&](const std::vector<PaneRow>& r) {
          for (size_t row = ctrlC ? 2 : 1; row < 8; ++row) {
            if (markerAt(r, row)) return true;
          }
          return false;
        },
        rows))
        << Screen(rows);
    EXPECT_TRUE(rows[0].Text().starts_with("USER-SCREEN-MARKER")) << Screen(rows);
    if (ctrlC) {
      EXPECT_TRUE(rows[1].Text().starts_with("^C")) << Screen(rows);
    }
    EXPECT_EQ(pane_.Display("#{alternate_on}"), "0");
    EXPECT_EQ(pane_.Display("#{cursor_flag}"), "1");
  }

  // Ends the run with a fault and checks the end.
  void EndWith(Fault fault) {
    switch (fault) {
      case Fault::kSigterm:
        Signal(SIGTERM);
        ExpectGivenBack(128 + SIGTERM, false);
        break;
      case Fault::kSighup:
        Signal(SIGHUP);
        ExpectGivenBack(128 + SIGHUP, false);
        break;
      case Fault::kCtrlC:
        Keys("C-c");
        ExpectGivenBack(255, true);
        break;
      case Fault::kTerminalCloses:
        // With SIGHUP ignored, the closed terminal shows as the end of the key input: the
        // reader ends as on a hang-up.
        pane_.Close();
        ASSERT_TRUE(pane_.WaitForFile("code.txt")) << "the reader did not end";
        EXPECT_EQ(pane_.ReadFile("code.txt"), std::to_string(128 + SIGHUP) + "\n");
        break;
    }
  }

 private:
  TmuxPane pane_;
};

class TerminalFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// --- signals and Ctrl-C in every modal state ---------------------------------------------------

class EndInState : public TerminalFaults,
                   public ::testing::WithParamInterface<std::tuple<State, Fault>> {};

TEST_P(EndInState, GivesTheTerminalBack) {
  const auto [state, fault] = GetParam();
  Start start;
  start.ignoreHangUp = fault == Fault::kTerminalCloses;
  ReaderPane r(start);
  ASSERT_TRUE(r.Enter(state));
  r.EndWith(fault);
}

std::string EndName(const ::testing::TestParamInfo<std::tuple<State, Fault>>& info) {
  static const char* const kFaults[] = {"Sigterm", "Sighup", "CtrlC", "TerminalCloses"};
  return std::string(StateName(std::get<0>(info.param))) +
         kFaults[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    EveryState, EndInState,
    ::testing::Combine(::testing::Values(State::kMenu, State::kPrompt, State::kInfoBox,
                                         State::kPrintPause, State::kFileName),
                       ::testing::Values(Fault::kSigterm, Fault::kSighup, Fault::kCtrlC,
                                         Fault::kTerminalCloses)),
    EndName);

// --- Ctrl-Z and fg -----------------------------------------------------------------------------

// How the reader is stopped: Ctrl-Z, Ctrl-Z with Alt (Esc and Ctrl-Z at once, as terminals
// send it), or SIGTSTP sent from outside.
enum class Stop { kCtrlZ, kAltCtrlZ, kSignal };

// A stop once the screen shows `expected`: the terminal in normal mode and the user's screen
// while stopped; after fg the same screen as before.
void StopAndContinue(ReaderPane& r, const std::string& expected, Stop stop = Stop::kCtrlZ) {
  ASSERT_TRUE(r.WaitForText(expected));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string before = Screen(r.pane().Capture());
  switch (stop) {
    case Stop::kCtrlZ:
      r.Keys("C-z");
      break;
    case Stop::kAltCtrlZ:
      r.Keys("-H 1b 1a");
      break;
    case Stop::kSignal:
      r.Signal(SIGTSTP);
      break;
  }
  ASSERT_TRUE(r.pane().WaitForFile("stopped.flag")) << "the reader did not stop";
  EXPECT_EQ(Modes(r.pane().ReadFile("stopped.txt")), Modes(r.pane().ReadFile("before.txt")))
      << "terminal modes while stopped";
  EXPECT_EQ(r.pane().Display("#{alternate_on}"), "0");
  EXPECT_TRUE(r.WaitForText("USER-SCREEN-MARKER"));
  std::ofstream(r.pane().dir() / "resume") << "go";
  std::vector<PaneRow> after;
  ASSERT_TRUE(r.pane().WaitFor(
      [&](const std::vector<PaneRow>& rows) { return Screen(rows) == before; }, after))
      << "not repainted:\n"
      << Screen(after) << "expected:\n"
      << before;
}

TEST_F(TerminalFaults, CtrlZStopsAndFgRepaintsTheReader) {
  ReaderPane r;
  ASSERT_TRUE(r.Enter(State::kMenu));
  r.Keys("Enter");
  ASSERT_TRUE(r.WaitForReaderScreen());
  r.Keys("NPage");
  StopAndContinue(r, " L:");
  const std::string status = r.pane().Capture()[kRows - 1].Text(1, 14);
  r.Keys("NPage");  // the reader takes keys again
  std::vector<PaneRow> rows;
  EXPECT_TRUE(r.pane().WaitFor(
      [&](const std::vector<PaneRow>& shown) { return shown[kRows - 1].Text(1, 14) != status; },
      rows))
      << Screen(rows);
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

class StopFrom : public TerminalFaults, public ::testing::WithParamInterface<Stop> {};

TEST_P(StopFrom, FgRepaintsTheReader) {
  ReaderPane r;
  ASSERT_TRUE(r.Enter(State::kMenu));
  r.Keys("Enter");
  ASSERT_TRUE(r.WaitForReaderScreen());
  StopAndContinue(r, " L:", GetParam());
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopFrom, ::testing::Values(Stop::kAltCtrlZ, Stop::kSignal),
                         [](const ::testing::TestParamInfo<Stop>& stop) {
                           return stop.param == Stop::kAltCtrlZ ? "AltCtrlZ" : "Sigtstp";
                         });

TEST_F(TerminalFaults, CtrlZInAPromptKeepsWhatWasTyped) {
  ReaderPane r;
  ASSERT_TRUE(r.Enter(State::kPrompt));
  r.Keys("abc");
  StopAndContinue(r, "Text to find: abc");
  r.Keys("d");
  ASSERT_TRUE(r.WaitForText("Text to find: abcd"));
  r.Escape();
  ASSERT_TRUE(r.WaitForReaderScreen());
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

// --- resizing ----------------------------------------------------------------------------------

class ResizeInState : public TerminalFaults, public ::testing::WithParamInterface<State> {};

// The rows 1..23 of a screen, 80 columns each, and its bottom row from column 14 (past the
// status field): what a change of height keeps.
std::string KeptByResize(const std::vector<PaneRow>& shown, int rows) {
  std::string text;
  for (int row = 0; row < 23; ++row) text += shown[row].Text(1, 80) + "\n";
  return text + shown[rows - 1].Text(14, 67);
}

// Taller and wider: the screen laid out at the new height (the top rows and the dialogue kept,
// the bottom row moved down). Smaller than 80 x 25: the notice. Back: the same screen, and the
// dialogue still answers.
TEST_P(ResizeInState, RepaintsAndComesBackFromTooSmall) {
  const State state = GetParam();
  ReaderPane r;
  ASSERT_TRUE(r.Enter(state));
  if (state == State::kPrompt) {
    r.Keys("abc");
    ASSERT_TRUE(r.WaitForText("Text to find: abc"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string screen = Screen(r.pane().Capture());

  const std::string kept = KeptByResize(r.pane().Capture(), kRows);
  r.pane().Resize(100, 30);
  std::vector<PaneRow> rows;
  EXPECT_TRUE(r.pane().WaitFor(
      [&](const std::vector<PaneRow>& shown) {
        return shown.size() == 30 && KeptByResize(shown, 30) == kept;
      },
      rows))
      << "after growing:\n"
      << Screen(rows);

  r.pane().Resize(70, 20);
  EXPECT_TRUE(r.WaitForText("Please make the window at least 80 x 25"));
  r.pane().Resize(80, 25);
  EXPECT_TRUE(r.pane().WaitFor(
      [&](const std::vector<PaneRow>& shown) { return Screen(shown) == screen; }, rows))
      << "after coming back:\n"
      << Screen(rows) << "expected:\n"
      << screen;

  switch (state) {
    case State::kPrompt:
      r.Keys("d");
      ASSERT_TRUE(r.WaitForText("Text to find: abcd"));
      r.Escape();
      break;
    case State::kMenu:
      r.Keys("Enter");
      break;
    case State::kInfoBox:
    case State::kHelpBox:
      r.Keys("x");
      break;
    case State::kText:
      break;
    case State::kQuit:
      r.Keys("n");
      break;
    case State::kFileName:
      r.Escape();
      break;
    default:
      r.Keys("n");  // no next page: the print run ends
      break;
  }
  ASSERT_TRUE(r.WaitForText("<Q>uit"));
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

std::string ResizeName(const ::testing::TestParamInfo<State>& info) {
  return StateName(info.param);
}

INSTANTIATE_TEST_SUITE_P(WaitingStates, ResizeInState,
                         ::testing::Values(State::kPrompt, State::kMenu, State::kInfoBox,
                                           State::kPrintPause, State::kText, State::kHelpBox,
                                           State::kQuit, State::kFileName),
                         ResizeName);

// A terminal type the system has no entry for, of a known family (as over ssh from a newer
// terminal): the family's common entry, and one line about it once the terminal is given back.
TEST_F(TerminalFaults, AnUnknownTypeOfAKnownFamilyUsesTheFamilysEntry) {
  const struct {
    const char* type;
    const char* entry;
  } cases[] = {{"xterm-reader-none", "xterm-256color"},
               {"kitty-reader-none", "xterm-256color"},
               {"foot-reader-none", "xterm-256color"},
               {"tmux-reader-none", "tmux-256color"},
               {"screen.reader-none", "screen-256color"}};
  for (const auto& c : cases) {
    Start start;
    start.environment = std::string("TERM=") + c.type;
    start.redirect = "2> err.txt";
    ReaderPane r(start);
    ASSERT_TRUE(r.Enter(State::kMenu)) << c.type;
    r.Keys("Enter");
    ASSERT_TRUE(r.WaitForReaderScreen()) << c.type;
    r.Keys("q");
    r.ExpectGivenBack(0, false);
    EXPECT_EQ(r.pane().ReadFile("err.txt"),
              std::string("reader_faults_volume: the terminal type '") + c.type +
                  "' has no terminfo entry here; used " + c.entry +
                  " instead (install the type's entry to use its own)\n");
  }
}

// A common default window of 80 x 24 is too small: the notice, and the reader once it is 25.
TEST_F(TerminalFaults, AStartBelow25RowsShowsTheNotice) {
  Start start;
  start.rows = 24;
  ReaderPane r(start);
  ASSERT_TRUE(r.WaitForText("Please make the window at least 80 x 25"));
  r.Keys("Enter");  // held back while the window is too small, then it leaves the menu
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(r.WaitForText("Please make the window at least 80 x 25"));
  r.pane().Resize(80, 25);
  ASSERT_TRUE(r.WaitForReaderScreen());
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

// However narrow the window, the notice shows the size it asks for.
TEST_F(TerminalFaults, TheNoticeFitsTheWidthAndAlwaysShowsTheSize) {
  ReaderPane r;
  ASSERT_TRUE(r.Enter(State::kMenu));
  const struct {
    int columns, rows;
    const char* notice;
  } sizes[] = {{79, 30, "Please make the window at least 80 x 25"},
               {30, 10, "80 x 25 needed"},
               {20, 5, "80 x 25 needed"},
               {12, 4, "80x25"}};
  for (const auto& size : sizes) {
    r.pane().Resize(size.columns, size.rows);
    EXPECT_TRUE(r.WaitForText(size.notice)) << size.columns << " x " << size.rows;
  }
  r.pane().Resize(80, 25);
  ASSERT_TRUE(r.WaitForText("CHAPTER 31"));
  r.Keys("C-c");
  r.ExpectGivenBack(255, true);
}

// A wider and taller window: the screen at the new height, and nothing beyond column 80
// whatever the reader shows (the blue text of scheme 10, the menu, scrolled text). The
// colours of the erased cells there are checked on the bytes (terminal_screen_test).
TEST_F(TerminalFaults, AWiderTallerWindowShowsNothingBeyondTheFrame) {
  Start start;
  start.redirect = "10";  // the colour scheme: blue text
  ReaderPane r(start);
  ASSERT_TRUE(r.Enter(State::kMenu));
  r.Keys("Enter");
  ASSERT_TRUE(r.WaitForReaderScreen());
  const auto beyondIsDefault = [](const std::vector<PaneRow>& rows) {
    for (const PaneRow& row : rows) {
      for (size_t col = 80; col < row.cells.size(); ++col) {
        if (row.cells[col].bg != -1 || row.cells[col].ch != " ") return false;
      }
    }
    return rows.size() == 30 && rows[29].Text().starts_with(" L:");
  };
  std::vector<PaneRow> rows;
  r.pane().Resize(100, 30);
  EXPECT_TRUE(r.pane().WaitFor(beyondIsDefault, rows)) << Screen(rows);
  for (const char* keys : {"Down", "Up", "NPage", "m", "Escape", "Down"}) {
    r.Keys(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    rows = r.pane().Capture();
    EXPECT_TRUE(beyondIsDefault(rows) || std::string(keys) == "m") << keys << ":\n" << Screen(rows);
  }
  r.pane().Resize(110, 35);
  EXPECT_TRUE(r.pane().WaitFor(
      [](const std::vector<PaneRow>& shown) {
        for (const PaneRow& row : shown) {
          for (size_t col = 80; col < row.cells.size(); ++col) {
            if (row.cells[col].bg != -1) return false;
          }
        }
        return shown.size() == 35 && shown[34].Text().starts_with(" L:");
      },
      rows))
      << Screen(rows);
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

TEST_F(TerminalFaults, CtrlCWhileTooSmall) {
  ReaderPane r;
  ASSERT_TRUE(r.Enter(State::kMenu));
  r.pane().Resize(60, 25);
  ASSERT_TRUE(r.WaitForText("Please make the window"));
  r.Keys("C-c");
  r.ExpectGivenBack(255, true);
}

// --- an end of the program in the middle of an export ------------------------------------------

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportCut : public TerminalFaults, public ::testing::WithParamInterface<Fault> {};

TEST_P(ExportCut, LeavesNoHalfWrittenFile) {
  // The whole export first, for its length.
  std::string whole;
  {
    ReaderPane r;
    ASSERT_TRUE(r.Enter(State::kFileName));
    r.Keys("whole.txt Enter");
    // Back on the reader screen the file is whole; a key sent while it is written is read by
    // the export itself.
    ASSERT_TRUE(r.WaitForReaderScreen());
    r.Keys("q");
    r.ExpectGivenBack(0, false);
    whole = Slurp(r.pane().dir() / "whole.txt");
    ASSERT_GT(whole.size(), 100000u);
  }

  int erased = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    ReaderPane r;
    ASSERT_TRUE(r.Enter(State::kFileName));
    r.Keys("cut.txt");
    ASSERT_TRUE(r.WaitForText("Filename to send to: cut.txt"));
    const int pid = r.Pid();
    const std::filesystem::path cut = r.pane().dir() / "cut.txt";
    // What happens to the file, seen from outside.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, r.pane().dir().c_str(), IN_CREATE | IN_DELETE), 0);
    if (GetParam() == Fault::kCtrlC) {
      r.Keys("Enter C-c");  // Ctrl-C waits behind Enter: the export's first key test finds it
    } else {
      // The signal comes as soon as the export has written its first bytes.
      r.Keys("Enter");
      struct stat st {};
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while ((::stat(cut.c_str(), &st) != 0 || st.st_size == 0) &&
             std::chrono::steady_clock::now() < limit) {
      }
      ::kill(pid, GetParam() == Fault::kSigterm ? SIGTERM : SIGHUP);
    }
    if (GetParam() == Fault::kCtrlC) {
      r.ExpectGivenBack(255, true);
    } else {
      r.ExpectGivenBack(128 + (GetParam() == Fault::kSigterm ? SIGTERM : SIGHUP), false);
    }
    bool created = false, deleted = false;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
      for (char* p = events; p < events + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0 && std::string(event->name) == "cut.txt") {
          created |= (event->mask & IN_CREATE) != 0;
          deleted |= (event->mask & IN_DELETE) != 0;
        }
        p += sizeof(inotify_event) + event->len;
      }
    }
    ::close(watch);
    // Either the export was erased, or it had finished whole before the end came.
    if (std::filesystem::exists(cut)) {
      EXPECT_EQ(Slurp(cut).size(), whole.size()) << "a half-written export was left";
    } else if (created && deleted) {
      ++erased;
    }
  }
  std::cout << "exports ended half-way and erased: " << erased << " of 4\n";
  EXPECT_GT(erased, 0) << "no end came while the export was being written";
}

// --- a printer or file that stops taking bytes ---------------------------------------------------

// The reader prints, or exports, to a pipe that this test holds open and never reads. Once the
// pipe is full the write waits: Esc ends the run and the reader goes on, a signal or Ctrl-C
// ends the program with the terminal given back.
enum class StallEnd { kEsc, kSigterm, kCtrlC };

class StalledOutput : public TerminalFaults,
                      public ::testing::WithParamInterface<std::tuple<bool, StallEnd>> {};

TEST_P(StalledOutput, KeysAndSignalsStayLive) {
  const auto [printing, end] = GetParam();
  Start start;
  start.prelude = "mkfifo out.prn;";
  ReaderPane r(start);
  const std::filesystem::path pipe = r.pane().dir() / "out.prn";
  ASSERT_TRUE(r.WaitForText("CHAPTER 31"));
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  if (printing) {
    r.Keys("Enter");
    ASSERT_TRUE(r.WaitForReaderScreen());
    ASSERT_TRUE(r.StartPrint("n"));
    ASSERT_TRUE(r.WaitForText("PRINTING (press Esc to cancel)"));
  } else {
    ASSERT_TRUE(r.Enter(State::kFileName));
    r.Keys("out.prn Enter");
    ASSERT_TRUE(r.WaitForText("File already exists"));
    r.Keys("y");
  }
  // Full: the pipe holds what it can take (64 KiB, less what a last short write left free) and
  // the reader waits.
  constexpr int kFull = 65536 - 256;
  int held = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((::ioctl(reader, FIONREAD, &held) != 0 || held < kFull) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(held, kFull) << "the pipe never filled";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  switch (end) {
    case StallEnd::kEsc:
      r.Escape();
      ASSERT_TRUE(r.WaitForReaderScreen());
      r.Keys("q");
      r.ExpectGivenBack(0, false);
      break;
    case StallEnd::kSigterm:
      r.EndWith(Fault::kSigterm);
      break;
    case StallEnd::kCtrlC:
      r.EndWith(Fault::kCtrlC);
      break;
  }
  ::close(reader);
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
}

std::string StallName(const ::testing::TestParamInfo<std::tuple<bool, StallEnd>>& info) {
  static const char* const kEnds[] = {"Esc", "Sigterm", "CtrlC"};
  return std::string(std::get<0>(info.param) ? "Printing" : "SendingToFile") +
         kEnds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Ends, StalledOutput,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(StallEnd::kEsc, StallEnd::kSigterm,
                                                              StallEnd::kCtrlC)),
                         StallName);

// --- a file-size limit (ulimit -f) ---------------------------------------------------------------

// The export fails with "File write error" and keeps what reached the file; printing to a file
// goes on past the failed writes. The reader lives on in both.
TEST_F(TerminalFaults, FileSizeLimitFailsTheWritesInsteadOfEndingTheReader) {
  constexpr int kLimitBlocks = 8;  // of 1024 bytes
  Start start;
  start.prelude = "ulimit -f " + std::to_string(kLimitBlocks) + ";";
  ReaderPane r(start);
  ASSERT_TRUE(r.Enter(State::kFileName));
  r.Keys("cut.txt Enter");
  ASSERT_TRUE(r.WaitForText("File write error"));
  r.Escape();
  ASSERT_TRUE(r.WaitForReaderScreen());
  EXPECT_EQ(std::filesystem::file_size(r.pane().dir() / "cut.txt"), kLimitBlocks * 1024u);
  ASSERT_TRUE(r.StartPrint("n"));
  ASSERT_TRUE(r.WaitForReaderScreen());
  EXPECT_EQ(std::filesystem::file_size(r.pane().dir() / "out.prn"), kLimitBlocks * 1024u);
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

std::string FaultName(const ::testing::TestParamInfo<Fault>& info) {
  static const char* const kNames[] = {"Sigterm", "Sighup", "CtrlC"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, ExportCut,
                         ::testing::Values(Fault::kSigterm, Fault::kSighup, Fault::kCtrlC),
                         FaultName);

// --- where the keys come from ----------------------------------------------------------------

// Standard input (and output) not a terminal: the keys come from the controlling terminal, and
// the screen goes there too when standard output is none either.
class KeysFromTheTerminal : public TerminalFaults,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysFromTheTerminal, WhenStandardInputIsNone) {
  Start start;
  start.redirect = GetParam();
  ReaderPane r(start);
  ASSERT_TRUE(r.Enter(State::kMenu));
  r.Keys("Enter");
  ASSERT_TRUE(r.WaitForReaderScreen());
  r.Keys("q");
  r.ExpectGivenBack(0, false);
  EXPECT_EQ(r.pane().ReadFile("out.txt"), "") << "standard output";
}

INSTANTIATE_TEST_SUITE_P(Redirections, KeysFromTheTerminal,
                         ::testing::Values("< /dev/null > out.txt", "< /dev/null"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.index == 0 ? "NeitherIsATerminal"
                                                               : "InputIsNone");
                         });

TEST_F(TerminalFaults, NoControllingTerminalIsRefused) {
  Start start;
  start.before = "setsid -w";
  start.redirect = "< /dev/null > out.txt 2> err.txt";
  ReaderPane r(start);
  ASSERT_TRUE(r.pane().WaitForFile("code.txt"));
  EXPECT_EQ(r.pane().ReadFile("code.txt"), "1\n");
  const std::string error = r.pane().ReadFile("err.txt");
  EXPECT_TRUE(error.starts_with("reader_faults_volume: ")) << error;
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
  EXPECT_EQ(r.pane().ReadFile("out.txt"), "") << "the terminal untouched";
}

// --- floods and the keypad ---------------------------------------------------------------------

// A pasted flood of "Esc [" is dropped; the reader goes on taking keys.
TEST_F(TerminalFaults, EscFloodIsDropped) {
  ReaderPane r;
  ASSERT_TRUE(r.Enter(State::kMenu));
  r.Keys("Enter");
  ASSERT_TRUE(r.WaitForReaderScreen());
  std::string flood;
  for (int i = 0; i < 150000; ++i) flood += "\x1b[";
  r.pane().Paste(flood + "\x1b[0m");
  r.Keys("f");
  ASSERT_TRUE(r.WaitForText("Text to find:"));
  r.Escape();
  ASSERT_TRUE(r.WaitForReaderScreen());
  r.Keys("q");
  r.ExpectGivenBack(0, false);
}

// The keypad in application mode, by tmux's own key names: Enter opens a section and ends the
// find prompt; + - * / . and 0 type their characters, the digits too where the entry names no
// key for them (tmux-256color; xterm-256color has them as Home, End, ...).
class KeypadKeys : public TerminalFaults, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeypadKeys, TypeTheirCharacters) {
  const std::string term = GetParam();
  Start start;
  start.environment = "TERM=" + term;
  ReaderPane r(start);
  ASSERT_TRUE(r.WaitForText("CHAPTER 31"));
  r.Keys("KPEnter");
  ASSERT_TRUE(r.WaitForReaderScreen());
  r.Keys("f");
  ASSERT_TRUE(r.WaitForText("Text to find:"));
  r.Keys("KP+ KP- KP* KP/ KP. KP0");
  std::string typed = "+-*/.0";
  if (term == "tmux-256color") {
    r.Keys("KP1 KP2 KP3 KP4 KP5 KP6 KP7 KP8 KP9");
    typed += "123456789";
  }
  ASSERT_TRUE(r.WaitForText("Text to find: " + typed));
  r.Keys("KPEnter");
  std::vector<PaneRow> rows;
  EXPECT_TRUE(r.pane().WaitFor(
      [](const std::vector<PaneRow>& shown) {
        return Screen(shown).find("Text to find:") == std::string::npos;
      },
      rows))
      << "keypad Enter did not end the prompt:\n"
      << Screen(rows);
  r.Keys("C-c");
  r.ExpectGivenBack(255, true);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeypadKeys,
                         ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.index == 0 ? "Tmux" : "Xterm");
                         });

}  // namespace
}  // namespace reader::e2e
