// What the options change at start-up: a start line, a start search, and the reading position
// that --resume reads and saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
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
    // The numbers run on across the sections, so the line at index n - 1 reads "Line n" and the
    // text on the screen can be checked against topLine.
    for (int n = s * 40 + 1; n <= s * 40 + 40; ++n) text += "Line " + std::to_string(n) + "\n";
  }
  return text;
}

bool OnMenu(TestReader& t) {
  // The menu's help text stands on the last row but one, while OnText looks at the last row, where
  // the bar of the text window is.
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
    fs::permissions(path_, fs::perms::owner_all);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a save that
// did not happen fails the comparison with the expected text.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) {
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before a reader is started on it. Older contents are replaced.
  std::ofstream(file, std::ios::binary) << text;
}

TestReader::Options WithPositionFile(const fs::path& file) {
  TestReader::Options options;
  options.options.positionFile = file;
  return options;
}

TEST(StartLineTest, StartsWithTheLineAtTheTopPastTheMenuClampedToTheLastPage) {
  // The last page starts at 120 - 22 = 98 on 25 rows and at 120 - 47 = 73 on 50 rows. So 98 is
  // kept, 99 and 65535 are both held at 98, and the same 99 gives 73 on the taller screen.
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
    // No keys are queued, so this is the screen right after the start.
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
  // A later repeat goes on from the line after the hit.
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
  // Neither "state" nor "reader" exists yet, so saving has to make both folders.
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
  // Reading positions are private, so group and others get no access to the folder.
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

  // The line asked for replaces the saved top line; the saved sideways offset stays.
  WriteText(file, "reader position\nline 61\ncolumn 3\n");
  TestReader::Options options = WithPositionFile(file);
  options.options.startLine = 10;
  TestReader line(SectionedVolume(), options);
  line.Run();
  EXPECT_EQ(line.state().topLine, 10);
  EXPECT_EQ(line.state().columnOffset, 3);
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
      "reader position\nline 12x\ncolumn 1\n",
      "reader position\nline 12\ncolumn 1x\n",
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
  // A link in the file's place is not followed, even to a sound position: one planted there
  // could lead to a device that opening alone sets off.
  const fs::path sound = folder.path() / "sound.position";
  WriteText(sound, "reader position\nline 61\ncolumn 3\n");
  fs::create_symlink(sound, file);
  TestReader linkInPlace(SectionedVolume(), WithPositionFile(file));
  linkInPlace.Run();
  EXPECT_TRUE(OnMenu(linkInPlace));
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
  // Each entry queues its own way to end after the same two moves, so all of them must save the
  // same position. A signal ends with 128 plus its number, as shells report it.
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
           // The hook runs whenever the program waits for a key. One pending key means that PgDn
           // and Right were taken and only the x is left; a signal sent earlier would save a
           // position before the moves.
           if (t.host.pendingKeys() == 1) t.host.RaiseSignal(SIGTERM);
         });
       },
       128 + SIGTERM},
  };
  for (const auto& e : ends) {
    // Without this the next run would start from the position just saved, and a run that saved
    // nothing would pass on the old file.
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
  EXPECT_NE(error.find("/^[]2;X^G"), std::string::npos) << error;
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;

  // No state folder to save in (HOME and XDG_STATE_HOME unset): the same report, at the end.
  TestReader::Options noFolder;
  noFolder.options.positionProblem = "neither XDG_STATE_HOME nor HOME is set";
  TestReader unsaved(NumberedLines(100), noFolder);
  unsaved.host.Key('q');
  const RunResult unsavedEnd = unsaved.Run();
  ASSERT_TRUE(unsavedEnd.ended);
  EXPECT_EQ(unsavedEnd.exitCode, 0);
  EXPECT_EQ(unsaved.host.standardError(),
            "reader: cannot save the reading position: neither XDG_STATE_HOME nor HOME is set\n");
}

fs::perms PermissionsOf(const fs::path& path) {
  return fs::symlink_status(path).permissions();
}

// What may stand at the state folder or at the position file when the position is saved, left
// by accident or planted by someone else: the position goes only into a regular file of a
// folder that is the user's own and writable by no one else, never through a link, into a pipe
// or a device, and never with set-user or set-group bits; anything else is reported unsaved.
// A file outside the folder is never written.
TEST(ResumeTest, SavesOnlyIntoARegularFileOfAFolderOfTheUsersOwn) {
  const std::string saved = "reader position\nline 23\ncolumn 0\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path& state, const fs::path& file, const fs::path& outside)> plant;
    const char* error;  // nullptr: saved
  };
  int heldPipe = -1;
  const Case cases[] = {
      {"a link to a file outside",
       [](const fs::path&, const fs::path& file, const fs::path& outside) {
         fs::create_symlink(outside, file);
       },
       nullptr},
      {"a link to a file that does not exist",
       [](const fs::path&, const fs::path& file, const fs::path& outside) {
         fs::create_symlink(outside.parent_path() / "missing", file);
       },
       nullptr},
      {"a link to /dev/full",
       [](const fs::path&, const fs::path& file, const fs::path&) {
         fs::create_symlink("/dev/full", file);
       },
       nullptr},
      // Held open here, so that a write into the pipe would not wait for a reader.
      {"a pipe",
       [&heldPipe](const fs::path&, const fs::path& file, const fs::path&) {
         ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
         heldPipe = open(file.c_str(), O_RDWR | O_NONBLOCK);
       },
       nullptr},
      {"a file with set-user and set-group bits",
       [](const fs::path&, const fs::path& file, const fs::path&) {
         WriteText(file, "old");
         ASSERT_EQ(chmod(file.c_str(), 06640), 0);
       },
       nullptr},
      {"a folder",
       [](const fs::path&, const fs::path& file, const fs::path&) { fs::create_directory(file); },
       "Is a directory"},
      {"a folder writable by everyone",
       [](const fs::path& state, const fs::path& file, const fs::path& outside) {
         ASSERT_EQ(chmod(state.c_str(), 0777), 0);
         fs::create_symlink(outside, file);
       },
       "the folder is writable by others"},
      {"a sticky folder writable by everyone",
       [](const fs::path& state, const fs::path& file, const fs::path& outside) {
         ASSERT_EQ(chmod(state.c_str(), 01777), 0);
         fs::create_symlink(outside, file);
       },
       "the folder is writable by others"},
      {"a folder writable by its group",
       [](const fs::path& state, const fs::path&, const fs::path&) {
         ASSERT_EQ(chmod(state.c_str(), 0770), 0);
       },
       "the folder is writable by others"},
      {"a link in the folder's place",
       [](const fs::path& state, const fs::path&, const fs::path& outside) {
         fs::remove(state);
         fs::create_directory(outside.parent_path() / "elsewhere");
         fs::permissions(outside.parent_path() / "elsewhere", fs::perms::owner_all);
         fs::create_symlink(outside.parent_path() / "elsewhere", state);
       },
       "the folder is a symbolic link"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const fs::path state = folder.path() / "state";
    const fs::path file = state / "book.position";
    const fs::path outside = folder.path() / "outside";
    fs::create_directory(state);
    fs::permissions(state, fs::perms::owner_all);
    WriteText(outside, "not the position");
    ASSERT_EQ(chmod(outside.c_str(), 04600), 0);
    c.plant(state, file, outside);
    TestReader t(NumberedLines(100), WithPositionFile(file));
    t.host.Extended(key::kPgDn);
    t.host.Key('q');
    ASSERT_TRUE(t.Run().ended) << c.name;
    if (heldPipe >= 0) close(heldPipe);
    heldPipe = -1;
    EXPECT_EQ(ReadText(outside), "not the position") << c.name;
    EXPECT_EQ(PermissionsOf(outside),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::set_uid)
        << c.name;
    if (c.error == nullptr) {
      EXPECT_EQ(t.host.standardError(), "") << c.name;
      EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular) << c.name;
      EXPECT_EQ(ReadText(file), saved) << c.name;
      EXPECT_EQ(PermissionsOf(file) & (fs::perms::set_uid | fs::perms::set_gid), fs::perms::none)
          << c.name;
      EXPECT_EQ(std::distance(fs::directory_iterator(state), fs::directory_iterator()), 1)
          << c.name;  // no temporary file left
    } else {
      const std::string& message = t.host.standardError();
      EXPECT_TRUE(message.starts_with("reader: cannot save the reading position: ")) << c.name;
      EXPECT_NE(message.find(c.error), std::string::npos) << c.name << ": " << message;
    }
  }
}

// Root reading with another user's HOME (as `su` without `-` leaves it): that user's state
// folder, and the link to a file of root's planted in it, are not written through.
TEST(ResumeTest, AStateFolderOfAnotherUserIsNotWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
  const passwd* other = getpwnam("nobody");
  if (other == nullptr) GTEST_SKIP() << "there is no user nobody";
  ScratchFolder folder;
  const fs::path home = folder.path() / "home";
  const fs::path state = home / ".local/state/reader";
  fs::create_directories(state);
  for (const fs::path& p : {home, home / ".local", home / ".local/state", state}) {
    fs::permissions(p, fs::perms::owner_all);
    ASSERT_EQ(chown(p.c_str(), other->pw_uid, other->pw_gid), 0);
  }
  const fs::path rootsFile = folder.path() / "root-only";
  WriteText(rootsFile, "root's");
  ASSERT_EQ(chmod(rootsFile.c_str(), 04700), 0);
  const fs::path file = state / "book.position";
  fs::create_symlink(rootsFile, file);
  ASSERT_EQ(lchown(file.c_str(), other->pw_uid, other->pw_gid), 0);

  TestReader t(NumberedLines(100), WithPositionFile(file));
  t.host.Key('q');
  ASSERT_TRUE(t.Run().ended);
  EXPECT_EQ(ReadText(rootsFile), "root's");
  struct stat info {};
  ASSERT_EQ(stat(rootsFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 04700u);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(t.host.standardError(), "reader: cannot save the reading position: " + state.string() +
                                        ": the folder belongs to another user\n");

  // Nor is a folder of root's that a link of theirs on the way leads to: nothing is made there.
  fs::remove_all(home / ".local/state");
  const fs::path rootsFolder = folder.path() / "roots-folder";
  fs::create_directory(rootsFolder);
  fs::create_symlink(rootsFolder, home / ".local/state");
  ASSERT_EQ(lchown((home / ".local/state").c_str(), other->pw_uid, other->pw_gid), 0);
  TestReader throughLink(NumberedLines(100), WithPositionFile(file));
  throughLink.host.Key('q');
  ASSERT_TRUE(throughLink.Run().ended);
  EXPECT_TRUE(fs::is_empty(rootsFolder));
  EXPECT_EQ(throughLink.host.standardError(),
            "reader: cannot save the reading position: " + home.string() +
                ": the folder belongs to another user\n");
}

TEST(ReadingPositionTest, TextRoundTripsAndFileNamesFollowTheImage) {
  // The values include the smallest position and the largest line and column that the format
  // accepts.
  for (const ReadingPosition p :
       {ReadingPosition{1, 0}, ReadingPosition{16800, 193}, ReadingPosition{65535, 7}}) {
    EXPECT_EQ(ParsePosition(FormatPosition(p)), p);
  }
  // The two volumes differ by a single line. The name has to depend on the contents alone, so that
  // the same volume finds its position again and another one does not pick it up.
  const std::vector<uint8_t> one = MakeVolume(NumberedLines(30));
  const std::vector<uint8_t> other = MakeVolume(NumberedLines(31));
  const fs::path name = PositionFileFor("/s", one);
  EXPECT_EQ(name, PositionFileFor("/s", one));
  EXPECT_NE(name, PositionFileFor("/s", other));
  EXPECT_EQ(name.parent_path(), "/s");
  // Sixteen characters stand before the suffix, whatever the size of the volume.
  EXPECT_EQ(name.filename().string().size(), 16u + std::string(".position").size());
}

// An unusable value (relative, with a ".." component, or too long for its position files) is
// ignored, and with no usable one the reason is given; nothing is made on the way.
TEST(ReadingPositionTest, StateFolderFollowsXdgStateHome) {
  const std::string longValue = "/" + std::string(5000, 's');
  const std::string longName = "/x/" + std::string(256, 's');
  const struct {
    const char* xdg;
    const char* home;
    fs::path folder;
    std::string problem;
  } cases[] = {
      {"/x/state", "/home/u", "/x/state/reader", ""},
      {nullptr, "/home/u", "/home/u/.local/state/reader", ""},
      {"", "/home/u", "/home/u/.local/state/reader", ""},
      {"relative/state", "/home/u", "/home/u/.local/state/reader", ""},
      {"/x/no/such/../../state", "/home/u", "/home/u/.local/state/reader", ""},
      {longValue.c_str(), "/home/u", "/home/u/.local/state/reader", ""},
      {"/x/..state/.", "/home/u", "/x/..state/./reader", ""},
      {nullptr, nullptr, "", "neither XDG_STATE_HOME nor HOME is set"},
      {nullptr, "", "", "neither XDG_STATE_HOME nor HOME is set"},
      {nullptr, "home/u", "", "HOME is not an absolute path"},
      {"state", nullptr, "", "XDG_STATE_HOME is not an absolute path and HOME is not set"},
      {nullptr, "/home/u/..", "", "HOME has a \"..\" component"},
      {"/x/../state", "/..", "", "HOME has a \"..\" component"},
      {nullptr, longValue.c_str(), "", "HOME is too long"},
      {longName.c_str(), nullptr, "",
       "XDG_STATE_HOME has a folder name that is too long and HOME is not set"},
  };
  for (const auto& c : cases) {
    std::string problem = "left from before";
    EXPECT_EQ(StateFolder(c.xdg, c.home, problem), c.folder) << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
}  // namespace reader::test
