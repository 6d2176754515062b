// The real program prints and sends to a file: READER_PRINTER naming a file, the default CUPS
// destination of a private scheduler, and the file of the send-to-file command.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"
#include "tests/output/private_cups.h"
#include "tests/output/silent_server.h"

namespace reader::e2e {
namespace {

// The output volume's reader of this build, or the one READER_E2E_OUTPUT_PROGRAM names (the same
// volume built elsewhere).
std::string Program() {
  // A variable that is set but empty counts as unset, so the binary built with the tests is used.
  const char* other = std::getenv("READER_E2E_OUTPUT_PROGRAM");
  return other != nullptr && other[0] != '\0' ? other : READER_E2E_OUTPUT_BINARY;
}

// The environment text goes straight before the quoted program, so it must end in assignments or
// be empty. The exit code is written to code.tmp and renamed, so code.txt never appears half
// written. The sleep keeps the pane alive after the program ends.
std::string Command(const std::string& environment) {
  return environment + " " + ShellQuote(Program()) +
         "; echo $? > code.tmp; mv code.tmp code.txt; exec sleep 600";
}

// The lambda holds its own copy of text, since it outlives the caller's temporary string.
std::function<bool(const std::vector<PaneRow>&)> BottomRowStartsWith(const std::string& text) {
  return [text](const std::vector<PaneRow>& rows) { return rows.back().Text().starts_with(text); };
}

// P, Epson, the whole volume, page length 66, no pause.
void Print(TmuxPane& pane) {
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("p");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" <H>ewlett Packard"), rows)) << rows.back().Text();
  pane.SendKeys("e");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" <W>hole manuscript"), rows));
  pane.SendKeys("w");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" Printing page length: 66"), rows));
  pane.SendKeys("Enter");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" Pause after each page ? (Y/N) Y"), rows));
  pane.SendKeys("n");
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
}

void Quit(TmuxPane& pane) {
  pane.SendKeys("q");
  // code.txt appears after the program has ended, so files read after Quit are no longer being
  // written.
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "0\n");
}

// P answers "Printer not ready", Esc goes back to the text, and Q ends the program.
void ExpectPrinterNotReady(TmuxPane& pane) {
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("p");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith("  Printer not ready.  Press Esc."), rows))
      << rows.back().Text();
  pane.SendKeys("Escape");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" L:"), rows)) << rows.back().Text();
  Quit(pane);
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string ExpectedPrint() {
  // The literals are split because a hex escape takes in all hex digits that follow: C, B, E and F
  // would otherwise join the \x1b before them. The B after ESC C is byte 66, the page length that
  // Print accepts. The explicit length 24 keeps the zero byte of the second underline code, which
  // would otherwise end the string. The page has 66 line ends: 6 after the page number, 3 after
  // the text lines and 57 to fill it.
  return "\x1b"
         "CB" +
         std::string(72, ' ') + "1." + Repeat("\r\n", 6) +
         "  Output line 1 with \x1b"
         "Ebold\x1b"
         "F and " +
         std::string("\x1b-\x01underlined\x1b-\x00 words\r\n", 24) +
         "  Output line 2\r\n  Output line 3\r\n" + Repeat("\r\n", 57);
}

// The program has no program interpreter: it is linked statically, and so loads no libcups.
bool ProgramIsStatic() {
  std::ifstream in(Program(), std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
    if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) return false;
    if (segment.p_type == PT_INTERP) return false;
  }
  return true;
}

class OutputE2E : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so no pane is made without tmux.
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The private scheduler with a raw queue that is its default destination in cups; null, with
  // the test skipped or failed, where the scheduler cannot run.
  void DefaultCupsDestination(const std::string& queue, testing_support::PrivateCups*& cups) {
    std::string why;
    bool setUpFault = false;
    cups = testing_support::SharedPrivateCups(&why, &setUpFault);
    if (cups == nullptr) {
      ASSERT_FALSE(setUpFault) << "the private CUPS scheduler: " << why;
      GTEST_SKIP() << "no private CUPS scheduler: " << why;
    }
    if (!cups->AddRawQueue(queue) || !cups->SetDefault(queue)) {
      cups = nullptr;
      FAIL() << "no default queue " << queue;
    }
  }
};

TEST_F(OutputE2E, PrinterFileGetsEachRunAndIsMadeOnlyByPrinting) {
  {
    TmuxPane pane(25, Command("READER_PRINTER=./out.prn"));
    std::vector<PaneRow> rows;
    ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
    pane.SendKeys("q");
    ASSERT_TRUE(pane.WaitForFile("code.txt"));
    EXPECT_FALSE(std::filesystem::exists(pane.dir() / "out.prn")) << "no print, no file";
  }
  TmuxPane pane(25, Command("READER_PRINTER=./out.prn"));
  Print(pane);
  Print(pane);
  Quit(pane);
  EXPECT_EQ(pane.ReadFile("out.prn"), ExpectedPrint() + ExpectedPrint());
}

TEST_F(OutputE2E, SendToFileWritesTheNamedFile) {
  TmuxPane pane(25, Command(""));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("t");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" <W>hole manuscript"), rows));
  pane.SendKeys("w");
  ASSERT_TRUE(pane.WaitFor(BottomRowStartsWith(" Filename to send to: "), rows));
  pane.SendKeys("-l export.txt");
  pane.SendKeys("Enter");
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("q");
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("export.txt"),
            "\r\n\r\n  Output line 1 with <bold> and <underlined> words\r\n"
            "  Output line 2\r\n  Output line 3\r\n");
}

TEST_F(OutputE2E, UnsetPrinterPrintsToTheDefaultCupsDestination) {
  testing_support::PrivateCups* cups = nullptr;
  DefaultCupsDestination("office", cups);
  if (cups == nullptr) return;
  TmuxPane pane(25, Command("unset READER_PRINTER LPDEST PRINTER; CUPS_SERVER=" +
                            ShellQuote(std::getenv("CUPS_SERVER")) + " HOME=."));
  Print(pane);
  Quit(pane);
  ASSERT_TRUE(cups->WaitForJobsDone());
  const auto jobs = cups->CapturedJobs("office");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], ExpectedPrint());
}

// A statically linked program cannot load libcups: the default CUPS destination of a scheduler
// that would take the job is "Printer not ready".
TEST_F(OutputE2E, CupsDestinationOfAStaticProgramIsNotReady) {
  if (!ProgramIsStatic()) GTEST_SKIP() << "the program loads libcups (it is not linked statically)";
  testing_support::PrivateCups* cups = nullptr;
  DefaultCupsDestination("static", cups);
  if (cups == nullptr) return;
  TmuxPane pane(25, Command("unset READER_PRINTER LPDEST PRINTER; CUPS_SERVER=" +
                            ShellQuote(std::getenv("CUPS_SERVER")) + " HOME=."));
  ExpectPrinterNotReady(pane);
  EXPECT_TRUE(cups->CapturedJobs("static").empty());
}

TEST_F(OutputE2E, CupsServerThatNeverAnswersIsPrinterNotReadyAndCtrlCStaysLive) {
  testing_support::SilentServer server;
  const std::string environment =
      "READER_PRINTER=office CUPS_SERVER=" + ShellQuote(server.socketPath().string()) + " HOME=.";
  {
    TmuxPane pane(25, Command(environment));
    ExpectPrinterNotReady(pane);
  }
  TmuxPane pane(25, Command(environment));
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor(ShowsBottomBar, rows)) << rows.back().Text();
  pane.SendKeys("p");
  pane.SendKeys("C-c");  // while the ready test waits on the server
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "255\n");
}

}  // namespace
}  // namespace reader::e2e
