// The command line's options through the real program in tmux: help, version and usage
// errors; a start line and a start search; the reading position saved, read and ignored when
// damaged; mouse events as a terminal sends them; the bytes of send-to-file in both encodings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"

namespace reader::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kAnsiCyan = 6;  // PC 3, the background of a marked hit

// One run: standard output and standard error in files, the exit code in code.txt.
std::string Capture(const std::string& environment, const std::string& arguments) {
  return environment + " " + ShellQuote(READER_E2E_OPTIONS_BINARY) + " " + arguments +
         " > stdout.txt 2> stderr.txt; echo $? > code.tmp; mv code.tmp code.txt; exec sleep 600";
}

// A run on the screen (standard output is the terminal), standard error in a file.
std::string Show(const std::string& environment, const std::string& arguments) {
  return environment + " " + ShellQuote(READER_E2E_OPTIONS_BINARY) + " " + arguments +
         " 2> stderr.txt; echo $? > code.tmp; mv code.tmp code.txt; exec sleep 600";
}

bool OnMenu(const std::vector<PaneRow>& rows) {
  return rows[23].Text().find("Use arrow keys or type letters:") != std::string::npos;
}

std::function<bool(const std::vector<PaneRow>&)> Row2StartsWith(const std::string& text) {
  return [text](const std::vector<PaneRow>& rows) { return rows[1].Text().starts_with(text); };
}

std::function<bool(const std::vector<PaneRow>&)> Row2Holds(const std::string& text) {
  return [text](const std::vector<PaneRow>& rows) {
    return rows[1].Text().find(text) != std::string::npos;
  };
}

std::function<bool(const std::vector<PaneRow>&)> BottomHolds(const std::string& text) {
  return [text](const std::vector<PaneRow>& rows) {
    return rows.back().Text().find(text) != std::string::npos;
  };
}

std::function<bool(const std::vector<PaneRow>&)> BottomStartsWith(const std::string& text) {
  return [text](const std::vector<PaneRow>& rows) { return rows.back().Text().starts_with(text); };
}

void ExpectEnd(TmuxPane& pane, const std::string& code = "0\n") {
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), code);
}

// A folder outside every pane, for the state that runs share.
class StateHome {
 public:
  StateHome()
      : path_(fs::temp_directory_path() / ("reader-e2e-state-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~StateHome() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string Environment() const { return "XDG_STATE_HOME=" + ShellQuote(path_.string()); }
  fs::path Folder() const { return path_ / "reader"; }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    if (!fs::exists(Folder())) return files;
    for (const auto& entry : fs::directory_iterator(Folder())) files.push_back(entry.path());
    return files;
  }

 private:
  fs::path path_;
};

class OptionsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// --dump from the real program: the text in UTF-8 under a UTF-8 locale, a pipe that closes
// early ends it without a word, and nothing of the terminal is touched.
TEST_F(OptionsE2E, DumpWritesTheTextAndEndsQuietlyOnAClosedPipe) {
  {
    TmuxPane pane(25, Capture("LC_ALL=C.UTF-8", "--dump=lines:1-2"));
    ExpectEnd(pane, "0\n");
    EXPECT_EQ(pane.ReadFile("stdout.txt"),
              "Opt line 001 caf\u00e9 \u2500\u2502\u250c \u00a7 bold\n"
              "Opt line 002 of section Alpha\n");
    EXPECT_EQ(pane.ReadFile("stderr.txt"), "");
  }
  {
    // The whole volume through a pipe whose reader takes one line and goes.
    TmuxPane pane(
        25, "exec bash -c " + ShellQuote("LC_ALL=C.UTF-8 " + ShellQuote(READER_E2E_OPTIONS_BINARY) +
                                         " --dump 2> stderr.txt | head -n 1 > stdout.txt;"
                                         " echo ${PIPESTATUS[0]} > code.tmp;"
                                         " mv code.tmp code.txt; exec sleep 600"));
    ASSERT_TRUE(pane.WaitForFile("code.txt"));
    EXPECT_EQ(pane.ReadFile("stdout.txt"),
              "Opt line 001 caf\u00e9 \u2500\u2502\u250c \u00a7 bold\n");
    EXPECT_EQ(pane.ReadFile("stderr.txt"), "");
    const std::string code = pane.ReadFile("code.txt");
    EXPECT_TRUE(code == "0\n" || code == "141\n") << code;
  }
}

TEST_F(OptionsE2E, HelpVersionAndUsageErrors) {
  // A value that would set the terminal's title, were it written as it is.
  const std::string title = ShellQuote("\x1b]2;PWNED\x07");
  const struct {
    std::string environment;
    std::string arguments;
    std::string code;
    std::string stdoutStart;  // what standard output begins with
    std::string stderrText;   // standard error, whole
  } cases[] = {
      {"", "--help", "0\n", "Usage: reader_e2e_options [OPTION]... [SCHEME]\n", ""},
      {"", "--version", "0\n", "reader ", ""},
      {"", "--bogus", "2\n", "",
       "reader_e2e_options: unknown option '--bogus'\n"
       "Try 'reader_e2e_options --help' for more information.\n"},
      {"", "--line=x", "2\n", "",
       "reader_e2e_options: --line: 'x' is no line number\n"
       "Try 'reader_e2e_options --help' for more information.\n"},
      {"", "--mouse 19", "2\n", "", "\nValid colours 0..18\n"},
      {"", "-1", "2\n", "", "\nValid colours 0..18\n"},
      // Outside text is quoted safely, and a bad environment leaves --help and --version be.
      {"", "--line=" + ShellQuote("\x1b[31mX"), "2\n", "",
       "reader_e2e_options: --line: '^[[31mX' is no line number\n"
       "Try 'reader_e2e_options --help' for more information.\n"},
      {"READER_MOUSE=" + title, "", "2\n", "",
       "reader_e2e_options: READER_MOUSE: '^[]2;PWNED^G' is neither 1 nor 0\n"
       "Try 'reader_e2e_options --help' for more information.\n"},
      {"READER_MOUSE=" + title, "--help", "0\n", "Usage: reader_e2e_options [OPTION]... [SCHEME]\n",
       ""},
      {"READER_RESUME=yes", "--version", "0\n", "reader ", ""},
  };
  for (const auto& c : cases) {
    const std::string context = c.environment + " " + c.arguments;
    TmuxPane pane(25, Capture(c.environment, c.arguments));
    ExpectEnd(pane, c.code);
    EXPECT_TRUE(pane.ReadFile("stdout.txt").starts_with(c.stdoutStart)) << context;
    EXPECT_EQ(pane.ReadFile("stderr.txt"), c.stderrText) << context;
  }
  TmuxPane version(25, Capture("", "--version"));
  ExpectEnd(version);
  EXPECT_TRUE(version.ReadFile("stdout.txt").ends_with("\nVolume: E2E Options, 120 lines\n"))
      << version.ReadFile("stdout.txt");
}

TEST_F(OptionsE2E, StartLinePastTheMenuAndStartSearchWithTheHitMarked) {
  std::vector<PaneRow> rows;
  TmuxPane line(25, Show("", "+50 5"));
  ASSERT_TRUE(line.WaitFor(Row2StartsWith("Opt line 050 "), rows)) << rows[1].Text();
  EXPECT_EQ(rows[24].Text(4, 10), "   72  60%");
  line.SendKeys("q");
  ExpectEnd(line);

  TmuxPane find(25, Show("", "'--find=LINE 077'"));
  ASSERT_TRUE(find.WaitFor(Row2StartsWith("Opt line 067 "), rows)) << rows[1].Text();
  EXPECT_TRUE(rows[11].Text().starts_with("Opt line 077 of section Beta"));
  for (int col = 5; col <= 12; ++col) EXPECT_EQ(rows[11].cells[col - 1].bg, kAnsiCyan) << col;
  EXPECT_NE(rows[11].cells[12].bg, kAnsiCyan);
  find.SendKeys("r");  // a repeat of the start search finds no further hit
  ASSERT_TRUE(find.WaitFor(BottomHolds("- Repeat (global) search unsuccessful -"), rows))
      << rows.back().Text();
  ASSERT_TRUE(find.WaitFor(ShowsBottomBar, rows));
  find.SendKeys("q");
  ExpectEnd(find);
}

TEST_F(OptionsE2E, ResumeSavesReadsAndIgnoresADamagedPosition) {
  StateHome state;
  std::vector<PaneRow> rows;
  {
    // Without the option nothing is read or written.
    TmuxPane pane(25, Show(state.Environment(), ""));
    ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
    pane.SendKeys("Enter");
    pane.SendKeys("q");
    ExpectEnd(pane);
    EXPECT_FALSE(fs::exists(state.Folder()));
  }
  {
    TmuxPane pane(25, Show(state.Environment(), "--resume"));
    ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
    pane.SendKeys("Down");
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitFor(Row2StartsWith("Opt line 041 "), rows));
    pane.SendKeys("Down Down Tab");
    ASSERT_TRUE(pane.WaitFor(Row2Holds("043 of section Beta"), rows)) << rows[1].Text();
    pane.SendKeys("Escape");
    ASSERT_TRUE(pane.WaitFor(BottomStartsWith("  Quit? (Y/N) Y"), rows));
    pane.SendKeys("y");
    ExpectEnd(pane);
  }
  const std::vector<fs::path> files = state.Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".position");
  EXPECT_EQ(files[0].stem().string().size(), 16u);
  {
    std::ifstream in(files[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "reader position\nline 43\ncolumn 8\n");
  }
  {
    // The environment's switch: the next start opens there, past the menu; Ctrl-C saves too.
    TmuxPane pane(25, Show(state.Environment() + " READER_RESUME=1", ""));
    ASSERT_TRUE(pane.WaitFor(Row2Holds("043 of section Beta"), rows)) << rows[1].Text();
    EXPECT_TRUE(rows[0].Text().find("\u00a7-Beta") != std::string::npos) << rows[0].Text();
    pane.SendKeys("PPage C-c");
    ExpectEnd(pane, "255\n");
  }
  {
    TmuxPane pane(25, Show(state.Environment(), "--resume"));
    ASSERT_TRUE(pane.WaitFor(Row2Holds("021 of section Alpha"), rows)) << rows[1].Text();
    EXPECT_TRUE(rows[24].Text().starts_with(" L:   43  36%")) << rows[24].Text();
    pane.SendKeys("q");
    ExpectEnd(pane);
  }
  {
    // A damaged position is ignored without a message: the volume opens on its menu.
    std::ofstream(files[0]) << "reader position\nline twenty\n";
    TmuxPane pane(25, Show(state.Environment(), "--resume"));
    ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
    pane.SendKeys("Enter");
    pane.SendKeys("q");
    ExpectEnd(pane);
    EXPECT_EQ(pane.ReadFile("stderr.txt"), "");
  }
}

TEST_F(OptionsE2E, MouseEventsAsATerminalSendsThem) {
  std::vector<PaneRow> rows;
  {
    // Off by default: the terminal keeps its own use of the mouse (text selection).
    TmuxPane pane(25, Show("", ""));
    ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
    EXPECT_EQ(pane.Display("#{mouse_any_flag}"), "0");
    pane.SendKeys("Enter");
    pane.SendKeys("q");
    ExpectEnd(pane);
  }
  TmuxPane pane(25, Show("", "--mouse"));
  ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
  EXPECT_EQ(pane.Display("#{mouse_any_flag}"), "1");
  // SGR reports (xterm's 1006 mode): the wheel down twice moves the selection to Gamma, up once
  // back to Beta (row 13, from column 39); a press and release on Gamma (row 14) opens it.
  const auto send = [&pane](const std::string& bytes) { pane.SendKeys("-l " + ShellQuote(bytes)); };
  send("\x1b[<65;40;5M");
  send("\x1b[<65;40;5M");
  send("\x1b[<64;40;5M");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[12].cells[38].bg == kAnsiCyan; }, rows));
  send("\x1b[<0;40;14M\x1b[<0;40;14m");
  ASSERT_TRUE(pane.WaitFor(Row2StartsWith("Opt line 081 "), rows)) << rows[1].Text();
  // In the text the wheel scrolls three lines a turn, with the bars updated.
  send("\x1b[<65;40;10M");
  ASSERT_TRUE(pane.WaitFor(Row2StartsWith("Opt line 084 "), rows)) << rows[1].Text();
  EXPECT_EQ(rows[24].Text(4, 10), "  106  88%");
  send("\x1b[<64;40;10M");
  ASSERT_TRUE(pane.WaitFor(Row2StartsWith("Opt line 081 "), rows)) << rows[1].Text();
  // <M>enu in the top bar opens the menu, where a press on Alpha opens it.
  send("\x1b[<0;77;1M\x1b[<0;77;1m");
  ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
  send("\x1b[<0;40;12M\x1b[<0;40;12m");
  ASSERT_TRUE(pane.WaitFor(Row2StartsWith("Opt line 001 "), rows)) << rows[1].Text();
  // <Q>uit in the bottom bar ends the program, and the terminal's mouse mode is off again.
  send("\x1b[<0;76;25M\x1b[<0;76;25m");
  ExpectEnd(pane);
  EXPECT_EQ(pane.Display("#{mouse_any_flag}"), "0");
}

TEST_F(OptionsE2E, SendToFileInCodePage437AndInUtf8) {
  const std::string plain =
      "\r\n\r\nOpt line 001 caf\x82 \xc4\xb3\xda \x15 <bold>\r\n"
      "Opt line 002 of section Alpha\r\n";
  const std::string utf8 =
      "\n\nOpt line 001 caf\u00e9 \u2500\u2502\u250c \u00a7 <bold>\n"
      "Opt line 002 of section Alpha\n";
  const struct {
    std::string environment, arguments, expectedStart;
  } cases[] = {
      {"", "", plain},
      {"", "--utf8-files", utf8},
      {"READER_FILE_ENCODING=utf-8", "", utf8},
  };
  for (const auto& c : cases) {
    TmuxPane pane(25, Show(c.environment, c.arguments));
    std::vector<PaneRow> rows;
    ASSERT_TRUE(pane.WaitFor(OnMenu, rows));
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows));
    pane.SendKeys("t");
    ASSERT_TRUE(pane.WaitFor(BottomStartsWith(" <W>hole manuscript"), rows));
    pane.SendKeys("w");
    ASSERT_TRUE(pane.WaitFor(BottomStartsWith(" Filename to send to: "), rows));
    pane.SendKeys("-l out.txt");
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
    pane.SendKeys("q");
    ExpectEnd(pane);
    const std::string bytes = pane.ReadFile("out.txt");
    EXPECT_TRUE(bytes.starts_with(c.expectedStart)) << c.arguments << c.environment;
    const std::string lineEnd = c.expectedStart == plain ? "\r\n" : "\n";
    EXPECT_TRUE(bytes.ends_with("Opt line 120 of section Gamma" + lineEnd));
  }
}

}  // namespace
}  // namespace reader::e2e
