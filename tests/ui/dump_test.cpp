/*
 * Runs DumpText on volumes built in memory and checks its exit code, the text it writes to a
 * descriptor and the messages it writes to a stream. Most tests go through Dump, which collects
 * both outputs in temporary files; the write-error test calls DumpText itself because it needs
 * descriptors that fail. The first test takes the reader's own screen as the model, the others
 * compare with fixed text. The expected glyphs depend on the process locale, which the fixture
 * sets and one test changes for a while.
 */
#include "app/dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

// Markup, a tab, the hidden mark, code page 437 glyphs (é, box lines, a shade), a margin, a line
// longer than the window, and two sections.
std::string DumpManuscript(const std::string& output = "both") {
  return "@output " + output +
         "\n@margin 3\n@section First\nPlain line\n<b>Bold</b> and <i>it</i>\n" +
         "a\ttab\tstop\nhid~den mark\ncaf\x82 \xC4\xC4 \xB1\n\n" + std::string(120, 'w') +
         "\n@section Second\nSecond one\nSecond two\n";
}

struct Dumped {
  int code = -1;
  std::string text;
  std::string errors;
};

// The text goes out through the bare descriptor and the messages through the stream, so both files
// are rewound before they are read back. Closing a tmpfile also deletes it.
Dumped Dump(const std::vector<uint8_t>& image, const DumpRequest& request) {
  Dumped result;
  FILE* out = std::tmpfile();
  FILE* errors = std::tmpfile();
  result.code = DumpText(Volume(image), request, "novella", fileno(out), errors);
  for (FILE* file : {out, errors}) {
    std::rewind(file);
    std::string& text = file == out ? result.text : result.errors;
    // An int, because a char could not tell the byte 0xFF from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
  }
  return result;
}

class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// Each line as the text window shows it, without trailing blanks: the rows of the reader's own
// screen, glyphs as Unicode, are the oracle (for the lines that fit in the window).
TEST_F(DumpTest, EachLineAsTheTextWindowShowsIt) {
  const std::vector<uint8_t> image = MakeVolume(DumpManuscript());
  const Dumped dumped = Dump(image, {});
  ASSERT_EQ(dumped.code, 0) << dumped.errors;
  EXPECT_EQ(dumped.errors, "");
  TestReader::Options options;
  options.options.startLine = 1;  // past the contents menu
  TestReader t(image, options);
  t.Run();
  std::vector<std::string> lines;
  for (size_t at = 0; at < dumped.text.size();) {
    const size_t end = dumped.text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends in a line feed";
    lines.push_back(dumped.text.substr(at, end - at));
    at = end + 1;
  }
  // Must hold before the loop, which pairs each dumped line with a screen row by its index.
  ASSERT_EQ(lines.size(), t.state().lineCount);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string shown = Cp437ToUtf8(t.Row(static_cast<int>(i) + 2));
    if (lines[i].size() < 80) shown.erase(shown.find_last_not_of(' ') + 1);
    // The long line is 3 + 120 = 123 characters, and the screen row shows only its beginning.
    if (lines[i].size() >= 80) {
      EXPECT_TRUE(lines[i].starts_with(shown)) << i;
    } else {
      EXPECT_EQ(lines[i], shown) << "line " << i + 1;
    }
  }
  EXPECT_EQ(lines[1], "   Bold and it");
  EXPECT_EQ(lines[3], "   hidden mark");
  EXPECT_EQ(lines[4], "   caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 \xE2\x96\x92");
  EXPECT_EQ(lines[5], "");                             // an empty line has no margin either
  EXPECT_EQ(lines[6], "   " + std::string(120, 'w'));  // the whole line, past column 80
}

TEST_F(DumpTest, APartOfTheVolume) {
  const std::vector<uint8_t> image = MakeVolume(DumpManuscript());
  const struct {
    const char* name;
    DumpRequest request;
    std::string text;
  } cases[] = {
      {"section 2", {DumpRequest::Part::kSection, 2, 0}, "   Second one\n   Second two\n"},
      {"section 1's first lines",
       {DumpRequest::Part::kLines, 1, 2},
       "   Plain line\n   Bold and it\n"},
      {"lines past the end",
       {DumpRequest::Part::kLines, 8, 65535},
       "   Second one\n   Second two\n"},
      {"one line", {DumpRequest::Part::kLines, 9, 9}, "   Second two\n"},
  };
  for (const auto& c : cases) {
    const Dumped dumped = Dump(image, c.request);
    EXPECT_EQ(dumped.code, 0) << c.name;
    EXPECT_EQ(dumped.text, c.text) << c.name;
    EXPECT_EQ(dumped.errors, "") << c.name;
  }
  // A part that starts past the end is an error with code 2, unlike a range that merely ends
  // there, such as 8 to 65535 above.
  const Dumped section = Dump(image, {DumpRequest::Part::kSection, 3, 0});
  EXPECT_EQ(section.code, 2);
  EXPECT_EQ(section.text, "");
  EXPECT_EQ(section.errors, "novella: --dump: the book has no section 3 (it has 2)\n");
  const Dumped line = Dump(image, {DumpRequest::Part::kLines, 10, 12});
  EXPECT_EQ(line.code, 2);
  EXPECT_EQ(line.errors, "novella: --dump: the book has no line 10 (it has 9)\n");
}

// As send-to-file: only where the author allowed output to a file.
TEST_F(DumpTest, TheVolumesOutputRightsAreHonoured) {
  // The right to print is not enough. A refusal gives code 1, not the 2 of a part that does not
  // exist, and writes no text.
  for (const char* rights : {"none", "print", "file", "both"}) {
    const bool allowed = std::string(rights) == "file" || std::string(rights) == "both";
    const Dumped dumped = Dump(MakeVolume(DumpManuscript(rights)), {});
    EXPECT_EQ(dumped.code, allowed ? 0 : 1) << rights;
    EXPECT_EQ(dumped.text.empty(), !allowed) << rights;
    EXPECT_EQ(dumped.errors,
              allowed ? ""
                      : "novella: the author of this book allows no output to a file, and so no "
                        "--dump\n")
        << rights;
  }
}

TEST_F(DumpTest, GlyphsTheLocaleLacksAreQuestionMarks) {
  std::setlocale(LC_CTYPE, "C");
  const Dumped dumped = Dump(MakeVolume(DumpManuscript()), {DumpRequest::Part::kLines, 5, 5});
  // One question mark for each glyph, not for each byte of its UTF-8 form: é, two box lines and
  // the shade.
  EXPECT_EQ(dumped.text, "   caf? ?? ?\n");
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A pipe whose reader went away ends the dump without a word, as cat ends; any other write
// error is one line.
TEST_F(DumpTest, AClosedPipeEndsQuietlyAndAWriteErrorIsSaid) {
  // Output to a file is allowed, so the failures below come from writing and not from the author's
  // rights.
  std::string manuscript = "@output file\n";
  for (int i = 0; i < 20000 / 7; ++i) manuscript += std::string(70, 'x') + "\n";
  const std::vector<uint8_t> image = MakeVolume(manuscript);
  const Volume volume(image);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);
  // With the signal ignored, a write to the pipe returns an error instead of killing the test
  // process.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  FILE* errors = std::tmpfile();
  // The code a shell reports for a program that SIGPIPE ended.
  EXPECT_EQ(DumpText(volume, {}, "novella", pipeFds[1], errors), 128 + SIGPIPE);
  // Nothing was written, so the line read back at the end can only come from the second dump,
  // which shares this stream.
  EXPECT_EQ(std::ftell(errors), 0);
  close(pipeFds[1]);
  std::signal(SIGPIPE, previous);

  // A device on which each write fails for lack of space. Where it is missing, the pipe half has
  // already been checked.
  FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(DumpText(volume, {}, "novella", fileno(full), errors), 1);
  std::fclose(full);
  std::rewind(errors);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
  EXPECT_EQ(std::string(line), "novella: cannot write the text: No space left on device\n");
  std::fclose(errors);
}

}  // namespace
}  // namespace reader::test
