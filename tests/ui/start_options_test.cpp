// What the options change at start-up: a start line, a start search, and the reading position
// that --resume reads and saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/reading_position.h"
#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

namespace fs = std::filesystem;

// 120 lines "Line 1" .. "Line 120" in three sections of 40: the volume opens on its menu.
std::string SectionedVolume() {
  std::string text = "@title Sections\n";
  for (int s = 0; s < 3; ++s) {
    text += "@section Chapter " + std::to_string(s + 1) + "\n";
    for (int n = s * 40 + 1; n <= s * 40 + 40; ++n) text += "Line " + std::to_string(n) + "\n";
  }
  return text;
}

bool OnMenu(TestReader& t) {
  return t.Row(t.state().screenRows - 1).find("Use arrow keys") != std::string::npos;
}

bool OnText(TestReader& t) {
  return t.Row(t.state().screenRows).find("<Q>uit") != std::string::npos;
}

class ScratchFolder {
 public:
  ScratchFolder()
      : path_(fs::temp_directory_path() / ("reader-resume-test-" + std::to_string(getpid()) + "-" +
                                           std::to_string(reinterpret_cast<uintptr_t>(this)))) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TestReader::Options WithPositionFile(const fs::path& file) {
  TestReader::Options options;
  options.options.positionFile = file;
  return options;
}

TEST(StartLineTest, StartsWithTheLineAtTheTopPastTheMenuClampedToTheLastPage) {
  const struct {
    uint32_t line;
    int rows;
    uint16_t top;
  } cases[] = {
      {40, 25, 40}, {1, 25, 1}, {98, 25, 98}, {99, 25, 98}, {65535, 25, 98}, {99, 50, 73},
  };
  for (const auto& c : cases) {
    TestReader::Options options;
    options.rows = c.rows;
    options.options.startLine = c.line;
    TestReader t(SectionedVolume(), options);
    ASSERT_TRUE(t.Run().scriptExhausted);
    EXPECT_TRUE(OnText(t)) << c.line;
    EXPECT_EQ(t.state().topLine, c.top) << c.line;
    EXPECT_EQ(t.state().topIndex, c.top - 1) << c.line;
    EXPECT_EQ(t.Text(1, 2, 9), ("Line " + std::to_string(c.top) + "    ").substr(0, 9));
  }
  // A volume that fits in the window stays on its first page.
  TestReader::Options options;
  options.options.startLine = 5;
  TestReader shortVolume(NumberedLines(10), options);
  shortVolume.Run();
  EXPECT_EQ(shortVolume.state().topLine, 1);
}

TEST(StartSearchTest, FindsAsFAndEnterWouldWithTheHitOnItsRow) {
  TestReader::Options options;
  options.options.findText = "line 57";
  TestReader t(SectionedVolume(), options);
  t.host.Key('r');  // the repeat finds the next hit
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.state().searchText, "line 57");
  EXPECT_TRUE(t.state().globalSearch);
  EXPECT_EQ(t.state().topLine, 47);  // line 57 on row 12 after R: the first hit was line 57
  EXPECT_EQ(t.Text(1, 12, 7), "Line 57");
  EXPECT_TRUE(t.AttrRun(1, 7, 12, t.state().findAttr));

  TestReader once(SectionedVolume(), options);
  once.Run();
  EXPECT_TRUE(OnText(once));
  EXPECT_EQ(once.state().topLine, 47);
  EXPECT_TRUE(once.AttrRun(1, 7, 12, once.state().findAttr));
  EXPECT_EQ(once.state().resumeLine, 58);
}

TEST(StartSearchTest, AMissShowsTheMessageOnTheFirstPage) {
  TestReader::Options options;
  options.options.findText = "nowhere";
  TestReader t(SectionedVolume(), options);
  ASSERT_TRUE(t.Run().scriptExhausted);
  EXPECT_EQ(t.host.elapsedMs(), 1500u);  // the failure message's time
  EXPECT_TRUE(OnText(t));
  EXPECT_EQ(t.state().topLine, 1);
}

TEST(ResumeTest, NoSavedPositionOpensAsUsualAndQSavesTheWindow) {
  ScratchFolder folder;
  const fs::path file = folder.path() / "state" / "reader" / "book.position";
  TestReader t(SectionedVolume(), WithPositionFile(file));
  t.host.Key(key::kEnter);  // section 1 from the menu
  for (int i = 0; i < 3; ++i) t.host.Extended(key::kPgDn);
  t.host.Key(key::kTab);
  t.host.Key('q');
  const RunResult result = t.Run();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadText(file), "reader position\nline 67\ncolumn 8\n");
  // The folders made for it are the user's alone.
  struct stat info {};
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(t.host.standardError(), "");
}

TEST(ResumeTest, ASavedPositionOpensThereAndTheLineAskedForWins) {
  ScratchFolder folder;
  const fs::path file = folder.path() / "book.position";
  WriteText(file, "reader position\nline 61\ncolumn 3\n");
  TestReader t(SectionedVolume(), WithPositionFile(file));
  t.Run();
  EXPECT_TRUE(OnText(t));
  EXPECT_EQ(t.state().topLine, 61);
  EXPECT_EQ(t.state().columnOffset, 3);

  // A saved position beyond the last page (another screen height) is clamped as End clamps.
  WriteText(file, "reader position\nline 119\ncolumn 0\n");
  TestReader clamped(SectionedVolume(), WithPositionFile(file));
  clamped.Run();
  EXPECT_EQ(clamped.state().topLine, 98);

  TestReader::Options options = WithPositionFile(file);
  options.options.startLine = 10;
  TestReader line(SectionedVolume(), options);
  line.Run();
  EXPECT_EQ(line.state().topLine, 10);
}

TEST(ResumeTest, AMissingUnreadableOrDamagedPositionIsIgnoredWithoutAMessage) {
  ScratchFolder folder;
  const fs::path file = folder.path() / "book.position";
  const std::string damaged[] = {
      "",
      "garbage",
      "reader position\n",
      "reader position\nline 0\ncolumn 0\n",
      "reader position\nline 70000\ncolumn 0\n",
      "reader position\nline 12\ncolumn 194\n",
      "reader position\nline 12\ncolumn 1\nmore\n",
      "reader position\nline +12\ncolumn 1\n",
      "reader position\nline 12\ncolumn 1",
      "reader position\nline 12\ncolumn 1\n" + std::string(100, '\n'),
  };
  for (const std::string& text : damaged) {
    WriteText(file, text);
    TestReader t(SectionedVolume(), WithPositionFile(file));
    t.Run();
    EXPECT_TRUE(OnMenu(t)) << text;
    EXPECT_EQ(t.host.standardError(), "") << text;
    EXPECT_EQ(t.host.standardOutput(), "") << text;
  }
  // A folder, a pipe and a file that cannot be read in the file's place.
  fs::remove(file);
  fs::create_directory(file);
  TestReader folderInPlace(SectionedVolume(), WithPositionFile(file));
  folderInPlace.Run();
  EXPECT_TRUE(OnMenu(folderInPlace));
  fs::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  TestReader pipeInPlace(SectionedVolume(), WithPositionFile(file));
  pipeInPlace.Run();  // does not wait for a writer
  EXPECT_TRUE(OnMenu(pipeInPlace));
  fs::remove(file);
  if (geteuid() != 0) {
    WriteText(file, "reader position\nline 61\ncolumn 3\n");
    fs::permissions(file, fs::perms::none);
    TestReader unreadable(SectionedVolume(), WithPositionFile(file));
    unreadable.Run();
    EXPECT_TRUE(OnMenu(unreadable));
  }
}

TEST(ResumeTest, EveryEndOfTheProgramSavesThePosition) {
  ScratchFolder folder;
  const fs::path file = folder.path() / "book.position";
  const struct {
    const char* name;
    std::function<void(TestReader&)> end;
    int exitCode;
  } ends[] = {
      {"Q", [](TestReader& t) { t.host.Key('q'); }, 0},
      {"Esc and Y",
       [](TestReader& t) {
         t.host.Key(key::kEsc);
         t.host.Key('y');
       },
       0},
      {"Ctrl-C", [](TestReader& t) { t.host.Key(3); }, 255},
      {"SIGTERM",
       [](TestReader& t) {
         // Sent while the program waits for its last key.
         t.host.Key('x');
         t.host.OnKeyWait([&t] {
           if (t.host.pendingKeys() == 1) t.host.RaiseSignal(SIGTERM);
         });
       },
       128 + SIGTERM},
  };
  for (const auto& e : ends) {
    fs::remove(file);
    TestReader t(NumberedLines(100), WithPositionFile(file));
    t.host.Extended(key::kPgDn);
    t.host.Extended(key::kRight);
    e.end(t);
    const RunResult result = t.Run();
    ASSERT_TRUE(result.ended) << e.name;
    EXPECT_EQ(result.exitCode, e.exitCode) << e.name;
    EXPECT_EQ(ReadText(file), "reader position\nline 23\ncolumn 1\n") << e.name;
  }
}

TEST(ResumeTest, ABadSchemeArgumentSavesNothingAndAFailedSaveIsReported) {
  ScratchFolder folder;
  const fs::path file = folder.path() / "book.position";
  TestReader::Options bad = WithPositionFile(file);
  bad.args = {"19"};
  TestReader t(NumberedLines(100), bad);
  ASSERT_TRUE(t.Run().ended);
  EXPECT_FALSE(fs::exists(file));

  // The folder cannot be made: a plain file stands where it would be.
  WriteText(folder.path() / "plain", "x");
  TestReader failing(NumberedLines(100), WithPositionFile(folder.path() / "plain" / "b.position"));
  failing.host.Key('q');
  const RunResult result = failing.Run();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(
      failing.host.standardError().starts_with("reader: cannot save the reading position: "))
      << failing.host.standardError();

  // The state folder's name comes from the environment: the message quotes it safely.
  WriteText(folder.path() / "\x1b]2;X\x07", "x");
  TestReader named(NumberedLines(100),
                   WithPositionFile(folder.path() / "\x1b]2;X\x07" / "b.position"));
  named.host.Key('q');
  ASSERT_TRUE(named.Run().ended);
  const std::string error = named.host.standardError();
  EXPECT_NE(error.find("/^[]2;X^G/b.position"), std::string::npos) << error;
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
}

TEST(ReadingPositionTest, TextRoundTripsAndFileNamesFollowTheImage) {
  for (const ReadingPosition p :
       {ReadingPosition{1, 0}, ReadingPosition{16800, 193}, ReadingPosition{65535, 7}}) {
    EXPECT_EQ(ParsePosition(FormatPosition(p)), p);
  }
  const std::vector<uint8_t> one = MakeVolume(NumberedLines(30));
  const std::vector<uint8_t> other = MakeVolume(NumberedLines(31));
  const fs::path name = PositionFileFor("/s", one);
  EXPECT_EQ(name, PositionFileFor("/s", one));
  EXPECT_NE(name, PositionFileFor("/s", other));
  EXPECT_EQ(name.parent_path(), "/s");
  EXPECT_EQ(name.filename().string().size(), 16u + std::string(".position").size());
}

TEST(ReadingPositionTest, StateFolderFollowsXdgStateHome) {
  const struct {
    const char* xdg;
    const char* home;
    fs::path folder;
  } cases[] = {
      {"/x/state", "/home/u", "/x/state/reader"},
      {nullptr, "/home/u", "/home/u/.local/state/reader"},
      {"", "/home/u", "/home/u/.local/state/reader"},
      {"relative/state", "/home/u", "/home/u/.local/state/reader"},  // not absolute: ignored
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StateFolder(c.xdg, c.home), c.folder);
}

}  // namespace
}  // namespace reader::test
