#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"

namespace reader::e2e {
namespace {

// ANSI colour numbers of the PC colours the test volume's schemes use.
constexpr int kAnsiRed = 1;
constexpr int kAnsiBlue = 4;
constexpr int kAnsiYellow = 11;  // PC 14
constexpr int kAnsiWhite = 15;   // PC 15

// The shell around one run: the terminal settings before and after, a line of the user's own
// screen, the exit code in code.txt.
std::string RunScript(const std::string& arguments) {
  return "stty -a > before.txt; echo USER-SCREEN-MARKER; " + ShellQuote(READER_E2E_SCREEN_BINARY) +
         " " + arguments +
         "; rc=$?; stty -a > after.txt; echo AFTER-MARKER; echo $rc > code.tmp; "
         "mv code.tmp code.txt; exec sleep 600";
}

std::string BottomBar(const std::string& status) {
  return " L:" + status +
         " \u2191/\u2193, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ";
}

// Every cell on background bg, every character that is not a blank in foreground fg (the
// terminal need not keep a foreground for blanks). tmux captures a last blank that the terminal
// cleared (rather than wrote) without its colours.
bool RowHasColours(const PaneRow& row, int fg, int bg) {
  for (size_t col = 0; col < row.cells.size(); ++col) {
    const PaneCell& cell = row.cells[col];
    if (col == row.cells.size() - 1 && cell.ch == " " && cell.bg == -1) continue;
    if (cell.bg != bg || (cell.ch != " " && cell.fg != fg)) return false;
  }
  return true;
}

void ExpectGivenBack(TmuxPane& pane) {
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "0\n");
  EXPECT_EQ(pane.ReadFile("after.txt"), pane.ReadFile("before.txt"));  // normal mode again
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[1].Text().starts_with("AFTER-MARKER"); }, rows))
      << rows[0].Text() << "\n"
      << rows[1].Text();
  EXPECT_TRUE(rows[0].Text().starts_with("USER-SCREEN-MARKER"));
  for (size_t i = 2; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Text(), std::string(80, ' ')) << "row " << i + 1;
  }
}

class ReaderScreenE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// The pane's folder and the tmux server's socket are in $TMPDIR, and nothing is left there.
TEST_F(ReaderScreenE2E, PaneKeepsItsFilesInTmpdirAndLeavesNone) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tmpdir-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path tmpdir = pattern;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before == nullptr ? "" : before;
  setenv("TMPDIR", tmpdir.c_str(), 1);
  {
    TmuxPane pane(25, "echo ready > ready.txt; exec sleep 600");
    EXPECT_EQ(pane.dir().parent_path(), tmpdir);
    EXPECT_TRUE(pane.WaitForFile("ready.txt"));
    EXPECT_TRUE(std::filesystem::exists(pane.dir() / "tmux.sock"));
  }
  if (before == nullptr) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", saved.c_str(), 1);
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmpdir));
  std::filesystem::remove_all(tmpdir);
}

TEST_F(ReaderScreenE2E, BarsPagesColoursAndQuitWithQ) {
  TmuxPane pane(25, RunScript(""));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();

  const std::string title = "E2E Screen" + std::string(24, ' ') + "\u00a7-The Only Chapter" +
                            std::string(12, ' ') + " <I>nfo, <M>enu ";
  EXPECT_EQ(rows[0].Text(), title);
  EXPECT_EQ(rows[24].Text(), BottomBar("   23  19%"));
  EXPECT_TRUE(RowHasColours(rows[0], kAnsiYellow, kAnsiBlue));  // scheme 4: 0x1E
  EXPECT_TRUE(RowHasColours(rows[24], kAnsiYellow, kAnsiBlue));
  EXPECT_EQ(rows[1].Text(1, 33), "Row 001 of the end-to-end volume ");
  EXPECT_EQ(rows[2].Text(), std::string("Row 002 of the end-to-end volume with a long tail that "
                                        "runs past the eightieth column of the screen")
                                .substr(0, 80));
  EXPECT_TRUE(rows[23].Text().starts_with("Row 023 "));

  pane.SendKeys("NPage");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[1].Text().starts_with("Row 023 "); }, rows));
  EXPECT_TRUE(rows[23].Text().starts_with("Row 045 "));
  EXPECT_EQ(rows[24].Text(4, 10), "   45  38%");

  pane.SendKeys("Down");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[1].Text().starts_with("Row 024 "); }, rows));
  EXPECT_TRUE(rows[23].Text().starts_with("Row 046 "));
  EXPECT_TRUE(rows[22].Text().starts_with("Row 045 "));
  EXPECT_EQ(rows[24].Text(), BottomBar("   46  38%"));

  pane.SendKeys("M-c");  // scheme 5: text 0x0F, bars 0x4F
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return RowHasColours(r[0], kAnsiWhite, kAnsiRed); },
      rows));
  EXPECT_TRUE(RowHasColours(rows[24], kAnsiWhite, kAnsiRed));
  EXPECT_EQ(rows[1].cells[0].fg, kAnsiWhite);
  EXPECT_TRUE(rows[1].Text().starts_with("Row 024 "));

  pane.SendKeys("q");
  ExpectGivenBack(pane);
}

TEST_F(ReaderScreenE2E, FiftyRowsAndQuitWithEscThenEnter) {
  TmuxPane pane(50, RunScript(""));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  EXPECT_EQ(rows[49].Text(), BottomBar("   48  40%"));
  EXPECT_TRUE(rows[1].Text().starts_with("Row 001 "));
  EXPECT_TRUE(rows[48].Text().starts_with("Row 048 "));

  // End as an xterm sends it in keypad mode (tmux's own End is the sequence of its own TERM).
  pane.SendKeys("-H 1b 4f 46");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[48].Text().starts_with("Row 120 "); }, rows));
  EXPECT_TRUE(rows[1].Text().starts_with("Row 073 "));  // 120 - 47

  pane.SendKeys("Escape");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) {
        return r[49].Text().starts_with("  Quit? (Y/N) Y  , PgUp");
      },
      rows))
      << rows[49].Text();
  pane.SendKeys("Enter");
  ExpectGivenBack(pane);
}

// PuTTY's entry names the keypad's application-mode digits as its corners and function keys:
// they are the keypad's digits all the same, moving in the text as the PC's keypad does with
// NumLock off and typing themselves in a text field.
TEST_F(ReaderScreenE2E, KeypadDigitsUnderPutty) {
  TmuxPane pane(25, "export TERM=putty; " + RunScript(""));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("-H 1b 4f 73");  // keypad 3: PgDn
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[1].Text().starts_with("Row 023 "); }, rows))
      << rows[1].Text();
  pane.SendKeys("F");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[24].Text().starts_with(" Text to find: "); },
      rows));
  pane.SendKeys("a");
  pane.SendKeys("-H 1b 4f 71");  // keypad 1
  pane.SendKeys("b");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[24].Text().starts_with(" Text to find: a1b "); },
      rows))
      << rows[24].Text();
  pane.SendKeys("Escape");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[24].Text().starts_with(" L:"); }, rows))
      << rows[24].Text();
  pane.SendKeys("q");
  ExpectGivenBack(pane);
}

TEST_F(ReaderScreenE2E, EscThenNoKeepsReading) {
  TmuxPane pane(25, RunScript(""));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows));
  pane.SendKeys("Escape");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[24].Text().starts_with("  Quit?"); }, rows));
  pane.SendKeys("n");
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[24].Text() == BottomBar("   23  19%"); }, rows))
      << rows[24].Text();
  pane.SendKeys("Q");
  ExpectGivenBack(pane);
}

// A terminal without an alternate screen (the Linux console's terminfo entry) keeps what the
// program showed last: Q must leave it cleared, not the reader's last page.
TEST_F(ReaderScreenE2E, QuitClearsATerminalWithoutAnAlternateScreen) {
  TmuxPane pane(25, "echo USER-SCREEN-MARKER; TERM=linux " + ShellQuote(READER_E2E_SCREEN_BINARY) +
                        "; echo AFTER-MARKER; exec sleep 600");
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("q");
  const auto after = [](const std::vector<PaneRow>& r) {
    for (const PaneRow& row : r) {
      if (row.Text().starts_with("AFTER-MARKER")) return true;
    }
    return false;
  };
  ASSERT_TRUE(pane.WaitFor(after, rows));
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string text = rows[i].Text();
    if (text.starts_with("AFTER-MARKER")) continue;
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos) << "row " << i + 1 << ": " << text;
  }
}

// Terminals without an alternate screen keep the program's screen, and the shell goes on where
// the program leaves the cursor: at the top-left cell of the screen that Q cleared, and on the
// bottom row cleared for "^C" after Ctrl-C (not over the bottom bar).
int RowStartingWith(const std::vector<PaneRow>& rows, const std::string& text) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Text().starts_with(text)) return static_cast<int>(i);
  }
  return -1;
}

class NoAlternateScreenE2E : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  }
  // Runs the reader with TERM set to the parameter, ends it with key and captures the pane once
  // the shell has written "AFTER-MARKER" and the exit code.
  void EndWith(const std::string& key, std::vector<PaneRow>& rows) {
    TmuxPane pane(25, std::string("echo USER-SCREEN-MARKER; TERM=") + GetParam() + " " +
                          ShellQuote(READER_E2E_SCREEN_BINARY) +
                          "; echo AFTER-MARKER $?; exec sleep 600");
    ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
    pane.SendKeys(key);
    ASSERT_TRUE(pane.WaitFor(
        [](const std::vector<PaneRow>& r) { return RowStartingWith(r, "AFTER-MARKER") >= 0; },
        rows));
  }
};

TEST_P(NoAlternateScreenE2E, QuitLeavesTheCursorAtTheTopLeft) {
  std::vector<PaneRow> rows;
  ASSERT_NO_FATAL_FAILURE(EndWith("q", rows));
  EXPECT_EQ(rows[0].Text(), "AFTER-MARKER 0" + std::string(66, ' '));
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Text(), std::string(80, ' ')) << "row " << i + 1;
  }
}

TEST_P(NoAlternateScreenE2E, CtrlCWritesCaretCOnTheClearedBottomRow) {
  std::vector<PaneRow> rows;
  ASSERT_NO_FATAL_FAILURE(EndWith("C-c", rows));
  // The reader's screen stays, moved up by the two lines that "^C" and the marker end.
  EXPECT_EQ(RowStartingWith(rows, "AFTER-MARKER"), 23);
  EXPECT_EQ(rows[23].Text(), "AFTER-MARKER 255" + std::string(64, ' '));
  EXPECT_EQ(rows[22].Text(), "^C" + std::string(78, ' '));
  EXPECT_TRUE(rows[21].Text().starts_with("Row 023 ")) << rows[21].Text();
}

INSTANTIATE_TEST_SUITE_P(Terminals, NoAlternateScreenE2E, ::testing::Values("vt100", "vt220"));

TEST_F(ReaderScreenE2E, BadColourArgumentPrintsTheRangeAndLeavesTheTerminalAlone) {
  // A usage error: exit code 2, the message on standard error (the screen), nothing on standard
  // output.
  TmuxPane pane(25, RunScript("19 > stdout.txt"));
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "2\n");
  EXPECT_EQ(pane.ReadFile("stdout.txt"), "");
  EXPECT_EQ(pane.ReadFile("after.txt"), pane.ReadFile("before.txt"));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(
      [](const std::vector<PaneRow>& r) { return r[3].Text().starts_with("AFTER-MARKER"); }, rows));
  EXPECT_TRUE(rows[0].Text().starts_with("USER-SCREEN-MARKER"));
  EXPECT_EQ(rows[1].Text(), std::string(80, ' '));
  EXPECT_EQ(rows[2].Text(), "Valid colours 0..18" + std::string(61, ' '));
}

}  // namespace
}  // namespace reader::e2e
