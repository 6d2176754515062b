// The whole reader on the headless host in the Windows build: the handbook packed by the build
// machine's packer and embedded as reader.exe carries it, driven by keys as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/start_up.h"
#include "host/headless/headless_host.h"
#include "host/key_codes.h"
#include "host/program_end.h"
#include "ui/embedded_volume.h"
#include "ui/reader.h"

namespace reader {
namespace {

class ReaderOnWindows : public ::testing::Test {
 protected:
  // Runs the program until it ends (true) or waits for a key after the script.
  bool Run() {
    try {
      ProgramEntry(reader);
    } catch (const ScriptExhausted&) {
      return false;
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
      return true;
    }
    return true;
  }
  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += host.RowText(row) + "\n";
    return text;
  }

  HeadlessHost host;
  Reader reader{host.host(), EmbeddedVolumeImage(), {}, {}};
  int exitCode = -1;
};

TEST_F(ReaderOnWindows, FirstScreenIsTheContentsMenu) {
  EXPECT_FALSE(Run());
  EXPECT_NE(host.RowText(1).find("The Reader Handbook"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("Finding text"), std::string::npos);
}

TEST_F(ReaderOnWindows, PagingFromTheFirstSection) {
  host.Key(kEnter);  // the first section, from line 6
  host.Extended(scan::kPgDn);
  EXPECT_FALSE(Run());
  EXPECT_EQ(reader.state.topLine, 6 + 23);  // a window of 23 rows
  EXPECT_NE(host.RowText(25).find(" L:   51 "), std::string::npos) << Screen();
}

TEST_F(ReaderOnWindows, FindMarksTheHit) {
  host.Key(kEnter);
  host.Type("Fphrase table\r\r");
  EXPECT_FALSE(Run());
  int marked = 0;
  for (int row = 2; row < 25; ++row) {
    for (int col = 1; col <= 80; ++col) marked += host.AttrAt(col, row) == reader.state.findAttr;
  }
  EXPECT_EQ(marked, 12) << Screen();  // the twelve characters of the hit
}

TEST_F(ReaderOnWindows, InformationBox) {
  host.Key(kEnter);
  host.Type("I");
  EXPECT_FALSE(Run());
  EXPECT_NE(Screen().find("This volume is the handbook of reader"), std::string::npos) << Screen();
}

TEST_F(ReaderOnWindows, SendToFileWritesTheVolumeInCodePage437WithCrLf) {
  host.Key(kEnter);
  host.Type("TWbook.txt\r");
  EXPECT_FALSE(Run());
  std::ifstream in(host.scratch() / "book.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(
      text.str().find("book-length manuscript. Each build of the program carries exactly one\r\n"),
      std::string::npos);
  EXPECT_EQ(text.str().find("\n\n"), std::string::npos);  // every line end is CR LF
}

TEST_F(ReaderOnWindows, CtrlCEndsTheProgramAsABreak) {
  host.Key(kEnter);
  host.Key(kCtrlC);
  try {
    ProgramEntry(reader);
    FAIL() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(end.ctrlBreak);
  }
}

TEST_F(ReaderOnWindows, QuitEndsWithZero) {
  host.Key(kEnter);
  host.Type("Q");
  EXPECT_TRUE(Run()) << Screen();
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace reader
