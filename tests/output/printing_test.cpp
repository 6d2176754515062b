// The print command: printer kind, range and page length, page layout, markup and Esc, through
// the headless host's recording printer and through a file printer channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/printer/device_printer_channel.h"
#include "output/printing.h"
#include "tests/output/output_fixture.h"
#include "tests/support/keys.h"
#include "tests/support/stalled_pipe.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

const std::string kCrLf = "\r\n";

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// The page header: the number right-aligned in 73 columns, ".", then 5 empty lines.
std::string Header(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + Repeat(kCrLf, 6);
}

std::string NumberedOutput(int first, int last, const std::string& margin = "") {
  std::string out;
  for (int n = first; n <= last; ++n) out += margin + "Line " + std::to_string(n) + kCrLf;
  return out;
}

const std::string kEpson66 =
    "\x1b"
    "C"
    "B";
const std::string kLaser66 = "\x1b&l66P";

class Printing : public ::testing::TestWithParam<PrinterKind> {};

INSTANTIATE_TEST_SUITE_P(BothChannels, Printing,
                         ::testing::Values(PrinterKind::kRecorder, PrinterKind::kFile),
                         PrinterName);

TEST_P(Printing, PageLengthCommandOfBothPrinterKinds) {
  struct Case {
    const char* kind;    // answer to the printer-kind question
    const char* length;  // typed at the page-length prompt
    std::string command;
  };
  const Case cases[] = {
      {"H", "13\r", "\x1b&l13P"},
      {"H", "\r", "\x1b&l66P"},
      {"H", "199\r", "\x1b&l199P"},
      {"E", "13\r",
       std::string("\x1b"
                   "C\x0d",
                   3)},
      {"\r", "\r",
       "\x1b"
       "CB"},
      {"e", "199\r",
       "\x1b"
       "C\xc7"},
      {"h", "$42\r", "\x1b&l66P"},  // "$" and hexadecimal digits
      {"E", "65549\r",
       std::string("\x1b"
                   "C\x0d",
                   3)},  // the low 16 bits: 13
  };
  for (const Case& c : cases) {
    OutputReader t("@output print\nonly line\n", GetParam());
    t.host.Type(std::string("P") + c.kind + "W" + c.length + "N");
    ASSERT_TRUE(t.Run());
    const std::string printed = t.Printed();
    EXPECT_EQ(printed.substr(0, c.command.size()), c.command) << c.kind << " " << c.length;
    EXPECT_EQ(printed.substr(c.command.size(), Header(1).size()), Header(1));
    EXPECT_EQ(t.host.printRuns(), GetParam() == PrinterKind::kRecorder ? 1 : 0);
  }
}

// 66 lines a page: 6 header lines, 54 text lines, then the page end.
TEST_P(Printing, FullPageAndOneLineMoreOnBothPrinterKinds) {
  const std::string manuscript = "@output both\n@margin 2\n@menu off\n@section First\n" +
                                 NumberedLines(54) + "@section Second\nLine 55\n";
  const std::string lines54 = NumberedOutput(1, 54, "  ");
  const std::string line55 = "  Line 55\r\n";
  struct Case {
    const char* keys;
    std::string expected;
  };
  const Case cases[] = {
      // Section 1 of 54 lines: no page end, 6 filling lines.
      {"PES\rN", kEpson66 + Header(1) + lines54 + Repeat(kCrLf, 6)},
      {"PHS\rN", kLaser66 + Header(1) + lines54 + Repeat(kCrLf, 6)},
      // The whole volume, 55 lines: a page end before line 55, 59 filling lines after it.
      {"PEW\rN", kEpson66 + Header(1) + lines54 + "\x0c" + Header(2) + line55 + Repeat(kCrLf, 59)},
      {"PHW\rN",
       kLaser66 + Header(1) + lines54 + Repeat(kCrLf, 6) + Header(2) + line55 + Repeat(kCrLf, 59)},
  };
  for (const Case& c : cases) {
    OutputReader t(manuscript, GetParam());
    t.host.Type(c.keys);
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.Printed(), c.expected) << c.keys;
  }
}

// Every printed line starts with the volume's margin, up to the widest, 80 blanks; the page
// header does not move.
TEST_P(Printing, EveryLineCarriesTheMargin) {
  for (const int margin : {0, 1, 80}) {
    OutputReader t("@output print\n@margin " + std::to_string(margin) + "\n" + NumberedLines(2),
                   GetParam());
    t.host.Type("PEW\rN");
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + NumberedOutput(1, 2, std::string(margin, ' ')) +
                               Repeat(kCrLf, 58))
        << margin;
  }
}

TEST_P(Printing, ShortPagesNumberEveryPage) {
  // Page length 13: one text line a page.
  OutputReader t("@output print\n" + NumberedLines(11), GetParam());
  t.host.Type("PEW13\rN");
  ASSERT_TRUE(t.Run());
  std::string expected = std::string(
      "\x1b"
      "C\x0d",
      3);
  for (int page = 1; page <= 11; ++page) {
    expected += Header(page) + "Line " + std::to_string(page) + kCrLf;
    expected += page < 11 ? "\x0c" : Repeat(kCrLf, 6);
  }
  EXPECT_EQ(t.Printed(), expected);
}

TEST_P(Printing, MarkupBoxCharactersHiddenMarksAndTabs) {
  const std::string manuscript =
      "@output print\n"
      "<b>bold</b> <i>it</i> <u>un</u>\n"
      "\xb3\xba\xc4\xcd|\xda\xbf\xc0\xd9\xc9\xbb\xc8\xbc|\xb0\n"
      "a~b~\n"
      "x\ty\n";
  const std::string box = "||--|        |\xb0\r\n";
  const std::string rest = box + "ab\r\n" + "x        y\r\n" + Repeat(kCrLf, 56);
  struct Case {
    const char* keys;
    std::string expected;
  };
  const Case cases[] = {
      {"PEW\rN", kEpson66 + Header(1) +
                     "\x1b"
                     "Ebold\x1b"
                     "F \x1b"
                     "4it\x1b"
                     "5 " +
                     std::string("\x1b-\x01un\x1b-\x00\r\n", 10) + rest},
      {"PHW\rN", kLaser66 + Header(1) +
                     "\x1b(s5Bbold\x1b(s0B \x1b(s1Sit\x1b(s0S \x1b&dDun\x1b&d@\r\n" + rest},
  };
  for (const Case& c : cases) {
    OutputReader t(manuscript, GetParam());
    t.host.Type(c.keys);
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.Printed(), c.expected) << c.keys;
  }
}

// The answer to "Continue with next page" is typed after the keyboard tests of the first 55
// lines, which would drop a key that is there earlier.
TEST_P(Printing, NoAtContinueEndsRightAfterThePageEnd) {
  const std::string manuscript = "@output print\n" + NumberedLines(60);
  {
    OutputReader t(manuscript, GetParam());
    t.host.Type("PEW\r\r");  // page length 66, pause after each page: yes
    t.host.Type("n", 55);
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + NumberedOutput(1, 54) + "\x0c");
    EXPECT_EQ(t.host.pendingKeys(), 0u);
    EXPECT_FALSE(t.BottomRow().starts_with(" Continue")) << "the question was answered";
    EXPECT_EQ(t.host.printRuns(), GetParam() == PrinterKind::kRecorder ? 1 : 0);
  }
  {
    OutputReader t(manuscript, GetParam());
    t.host.Type("PHW\r\r");
    t.host.Type("\r", 55);  // yes: the next page follows
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.Printed(), kLaser66 + Header(1) + NumberedOutput(1, 54) + Repeat(kCrLf, 6) +
                               Header(2) + NumberedOutput(55, 60) + Repeat(kCrLf, 54));
    EXPECT_EQ(t.host.pendingKeys(), 0u);
  }
  {
    OutputReader t(manuscript, GetParam());
    t.host.Type("PEW\r\r");  // the script ends while the question waits
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.BottomRow().substr(0, 35), " Continue with next page ? (Y/N) Y ");
    EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + NumberedOutput(1, 54) + "\x0c");
  }
}

TEST_P(Printing, EscBeforeALineEndsTheRunWithoutPageEnd) {
  OutputReader t("@output print\n" + NumberedLines(100), GetParam());
  t.host.Type("PEW\rN");
  t.host.Key(key::kEsc, 10);  // seen by the 11th keyboard test: before line 11
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + NumberedOutput(1, 10));
  if (GetParam() == PrinterKind::kRecorder) {
    EXPECT_EQ(t.host.printRuns(), 1);
  }
}

TEST_P(Printing, EndOfTheProgramWhilePrintingEndsTheRunOnce) {
  OutputReader t("@output print\n" + NumberedLines(100), GetParam());
  t.host.Type("PEW\rN");
  t.host.Key(3, 10);  // Ctrl-C, the PC's Ctrl-Break, before line 11
  EXPECT_FALSE(t.Run());
  EXPECT_EQ(t.exitCode, 255);
  EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + NumberedOutput(1, 10));
  if (GetParam() == PrinterKind::kRecorder) {
    EXPECT_EQ(t.host.printRuns(), 1);
  }
}

TEST_P(Printing, OtherKeysWhilePrintingAreDropped) {
  OutputReader t("@output print\n" + NumberedLines(3), GetParam());
  t.host.Type("PEW\rN");
  t.host.Type("x", 1);
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + NumberedOutput(1, 3) + Repeat(kCrLf, 57));
  EXPECT_EQ(t.host.pendingKeys(), 0u);
}

// A printer pipe whose reader never reads: the run waits with the keys live. Esc ends it as
// before a line and the reader goes on, Ctrl-C ends the program.
TEST(PrintStalledPrinter, WaitsWithTheKeysLive) {
  HangGuard guard;
  const std::string longLine(250, 'x');
  std::string longLines;
  for (int i = 0; i < 16; ++i) longLines += longLine + "\n";
  struct Case {
    const char* label;
    std::string lines;
    uint8_t key;
    int polls;  // keyboard tests before the key shows: each line and each wait tests it
    bool goesOn;
  };
  const Case cases[] = {
      {"Esc in the middle", NumberedLines(3000), key::kEsc, 1000, true},
      {"Ctrl-C in the middle", NumberedLines(3000), 3, 1000, false},
      // The pipe is full in the last of 16 long lines: Esc there sends no filling lines and is
      // not left over for the reader screen (where it would ask to quit).
      {"Esc in the last line", longLines, key::kEsc, 30, true},
  };
  for (const Case& c : cases) {
    char pattern[] = "/tmp/reader-stalled-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    StalledPipe pipe(folder / "printer");
    DevicePrinterChannel printer((folder / "printer").string());
    {
      OutputReader t("@output print\n" + c.lines, PrinterKind::kRecorder, {.scratch = folder},
                     {.printer = &printer});
      printer.WaitWith(t.host.console());
      t.host.Type("PEW\rN");
      t.host.Key(c.key, c.polls);
      EXPECT_EQ(t.Run(), c.goesOn) << c.label;
      EXPECT_EQ(pipe.Held(), size_t{StalledPipe::kCapacity}) << c.label;
      if (c.goesOn) {
        EXPECT_TRUE(t.BottomRow().starts_with(" L:")) << c.label << ": " << t.BottomRow();
        EXPECT_EQ(t.host.pendingKeys(), 0u) << c.label;
      } else {
        EXPECT_EQ(t.exitCode, 255) << c.label;
      }
    }
    std::filesystem::remove_all(folder);
  }
}

// The range question's answers as printing sees them.
TEST(PrintRange, ScreenSectionAndEnter) {
  const std::string sections = "@output print\n@menu off\nBefore\n@section A\n" +
                               NumberedLines(30, "A") + "@section B\n" + NumberedLines(30, "B");
  std::string sectionA, sectionB;
  for (int n = 1; n <= 30; ++n) {
    sectionA += "A" + std::to_string(n) + kCrLf;
    sectionB += "B" + std::to_string(n) + kCrLf;
  }
  struct Case {
    std::string manuscript;
    std::vector<uint8_t> scroll;  // extended keys before printing
    const char* range;
    std::string lines;
  };
  const Case cases[] = {
      // Enter is the section of the top line (a line before the first section: section 1).
      {sections, {}, "\r", sectionA},
      {sections, std::vector<uint8_t>(31, key::kDown), "\r", sectionB},
      {sections, std::vector<uint8_t>(31, key::kDown), "s", sectionB},
      // Without sections Enter (and S) is the whole volume.
      {"@output print\n" + NumberedLines(3), {}, "\r", NumberedOutput(1, 3)},
      {"@output print\n" + NumberedLines(3), {}, "S", NumberedOutput(1, 3)},
      // The screen: the window's lines, the last one lowered to the volume's last line.
      {"@output print\n" + NumberedLines(60), {key::kDown}, "c", NumberedOutput(2, 24)},
      {"@output print\n" + NumberedLines(30), {key::kPgDn}, "C", NumberedOutput(23, 30)},
  };
  for (const Case& c : cases) {
    OutputReader t(c.manuscript);
    for (uint8_t k : c.scroll) t.host.Extended(k);
    t.host.Type(std::string("PE") + c.range + "\rN");
    ASSERT_TRUE(t.Run());
    // The last page is filled up to 66 lines.
    const int count = static_cast<int>(std::count(c.lines.begin(), c.lines.end(), '\n'));
    EXPECT_EQ(t.Printed(), kEpson66 + Header(1) + c.lines + Repeat(kCrLf, 60 - count)) << c.range;
  }
}

TEST(PrintPageLength, RejectedAnswersAskTheRangeAgainAndOfferTheNextDefault) {
  struct Case {
    const char* answer;
    const char* offered;  // the default of the page-length prompt the next time
  };
  const Case cases[] = {
      {"12\r", "12"},
      {"200\r", "200"},
      {"abc\r", "66"},
      {"\b\b\r", "66"},  // an empty answer
      {"66 \r", "66"},   // a trailing blank makes it no number
      {"-5\r", "-5"},    // a number is offered back as typed
      {"99999999\r", "99999999"},
      {"$FFFF\r", "$FFFF"},
  };
  for (const Case& c : cases) {
    OutputReader t("@output print\n" + NumberedLines(3));
    t.host.Type(std::string("PEW") + c.answer + "W");
    ASSERT_TRUE(t.Run());
    const std::string prompt = std::string(" Printing page length: ") + c.offered;
    EXPECT_EQ(t.BottomRow().substr(0, prompt.size() + 1), prompt + " ") << c.answer;
    EXPECT_EQ(t.host.printedBytes(), "");
  }
}

TEST(PrintCancel, EscAtAnyQuestionSendsNothing) {
  for (const char* keys : {"P\x1b", "PE\x1b", "PH\x1b", "PEW\x1b"}) {
    OutputReader t("@output print\n" + NumberedLines(3));
    t.host.Type(keys);
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.host.printedBytes(), "") << keys;
    EXPECT_EQ(t.host.printRuns(), 0) << keys;
  }
}

TEST(PrintNotReady, BellAndMessageAndNothingSent) {
  OutputReader t("@output print\n" + NumberedLines(3));
  t.host.setPrinterReady(false);
  t.host.Type("P");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.host.bells(), 1);
  EXPECT_EQ(t.BottomRow().substr(0, 34), "  Printer not ready.  Press Esc.  ");
  EXPECT_EQ(t.host.printedBytes(), "");
  EXPECT_EQ(t.host.printRuns(), 0);
}

TEST(PrintKey, OfferedOnlyWhenTheVolumeAllowsPrinting) {
  struct Case {
    const char* rights;
    bool offered;
  };
  for (const Case& c :
       {Case{"none", false}, Case{"print", true}, Case{"file", false}, Case{"both", true}}) {
    OutputReader t(std::string("@output ") + c.rights + "\n" + NumberedLines(3));
    t.host.Type("P");
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.BottomRow().starts_with(" <H>ewlett Packard laser compatible"), c.offered)
        << c.rights;
  }
}

}  // namespace
}  // namespace reader::test
