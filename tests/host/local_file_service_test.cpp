/*
 * Tests the local file service against what a POSIX system can put behind a name: devices, pipes,
 * links and files swapped in while the service works. Most tests call Exists, Create, Write and
 * then Close or Erase, change the folder between two of these calls, and look at the file system
 * afterwards. Two rules run through them: Create after Exists may write only the file that Exists
 * found, and Erase may remove only the regular file that Create opened.
 */
#include "host/local_file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/host/file_folder_fixture.h"
#include "tests/support/stalled_pipe.h"

namespace reader {
namespace {

namespace fs = std::filesystem;

using LocalFileServiceTest = FileFolderTest;

TEST_F(LocalFileServiceTest, EraseNeverRemovesADevice) {
  LocalFileService files;
  ASSERT_TRUE(files.Create("/dev/null"));
  ASSERT_TRUE(files.Write("bytes"));
  // The device stays open up to here, so Erase has to tell it from a regular file by its type.
  files.Erase();
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(LocalFileServiceTest, APipeWithoutAReaderCannotBeCreatedAndDoesNotWait) {
  const std::string pipe = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  LocalFileService files(dir, true);
  // A plain blocking open for writing would wait here until a reader came, and the test would
  // hang.
  EXPECT_FALSE(files.Create("pipe"));
  // With a reader at the other end the pipe takes the bytes and stays.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(files.Create("pipe"));
  ASSERT_TRUE(files.Write("bytes"));
  ASSERT_TRUE(files.Close());
  // Erase comes after a successful Close here, and the pipe must outlast that too.
  files.Erase();
  char buf[16];
  const ssize_t n = ::read(reader, buf, sizeof buf);
  ::close(reader);
  // A failed read gives -1, which as a size_t would be a huge length, so it is turned into an
  // empty string.
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "bytes");
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

TEST_F(LocalFileServiceTest, EraseLeavesAFileThatWasReplacedMeanwhile) {
  LocalFileService files(dir, true);
  ASSERT_TRUE(files.Create("swap.txt"));
  // Removing the name leaves the opened file alive without one, so the new swap.txt is a different
  // file under the same name and a check by name alone would delete it.
  fs::remove(dir / "swap.txt");
  std::ofstream(dir / "swap.txt") << "someone else's";
  files.Erase();
  EXPECT_EQ(Contents("swap.txt"), "someone else's");
}

TEST_F(LocalFileServiceTest, FullDeviceFailsWriteAndClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  LocalFileService files;
  ASSERT_TRUE(files.Create("/dev/full"));
  EXPECT_TRUE(files.Write("short"));  // still in the buffer
  // The five bytes first reach the device when Close flushes them, so Close is the call that must
  // report the failure.
  EXPECT_FALSE(files.Close());

  ASSERT_TRUE(files.Create("/dev/full"));
  // A full buffer is flushed within Write, so here the error shows at once.
  EXPECT_FALSE(files.Write(std::string(LocalFileService::kBufferSize, 'x')));
  files.Erase();
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// Gives a waiting write up after a number of waits, as Esc would; records what it waited on.
class CountedWait : public OutputWait {
 public:
  explicit CountedWait(int waitsBeforeEsc) : left_(waitsBeforeEsc) {}
  bool WaitForOutput(int fd, int /*pauseMs*/) override {
    // A negative descriptor does not overwrite the last real one.
    if (fd >= 0) waitedOn = fd;
    ++waits;
    // The count is tested before it is lowered: with 3 the calls return true, true, true, false,
    // and every later call false.
    return left_-- > 0;
  }
  int waits = 0;
  int waitedOn = -1;

 private:
  int left_;
};

TEST_F(LocalFileServiceTest, AStalledPipeIsWaitedOnUntilTheWaitGivesUp) {
  test::HangGuard guard;
  test::StalledPipe pipe(dir / "pipe");
  // Declared before the service, which gets a pointer to it, so that it is destroyed after the
  // service.
  CountedWait wait(3);
  LocalFileService files(dir, true, &wait);
  ASSERT_TRUE(files.Exists("pipe"));
  ASSERT_TRUE(files.Create("pipe"));
  const std::string block(LocalFileService::kBufferSize, 'x');
  bool failed = false;
  // The 200 rounds only bound the loop, so a pipe that never fills ends in a failed expectation
  // and not in an endless test.
  for (int i = 0; i < 200 && !failed; ++i) failed = !files.Write(block);
  EXPECT_TRUE(failed) << "the pipe took more than it holds";
  // Three waits are granted and the fourth is refused, which makes the write fail.
  EXPECT_EQ(wait.waits, 4);
  EXPECT_GE(wait.waitedOn, 0);
  EXPECT_EQ(pipe.Held(), size_t{test::StalledPipe::kCapacity});
  files.Erase();
  EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo) << "a pipe is never erased";
}

TEST_F(LocalFileServiceTest, ExistsForEveryKindOfNameButAFolder) {
  std::ofstream(dir / "file") << "data";
  std::ofstream(dir / "write-only") << "data";
  // Without read permission the file cannot be opened for reading by an ordinary user, yet it must
  // still count as existing.
  fs::permissions(dir / "write-only", fs::perms::owner_write);
  fs::create_directory(dir / "folder");
  fs::create_symlink("file", dir / "link");
  // The link's own name is taken although its target is missing, so the answer is true; a link to
  // a folder counts as the folder and gives false.
  fs::create_symlink("nowhere", dir / "dangling");
  fs::create_symlink("folder", dir / "folder-link");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {{"file", true},     {"write-only", true},  {"link", true},
                        {"dangling", true}, {"pipe", true},        {"missing", false},
                        {"folder", false},  {"folder-link", false}};
  LocalFileService files(dir, true);
  for (const Case& c : cases) EXPECT_EQ(files.Exists(c.name), c.exists) << c.name;
}

// Between Exists and Create the name is made to stand for another file: nothing is written.
TEST_F(LocalFileServiceTest, CreateWritesOnlyTheFileThatExistsFound) {
  fs::create_directory(dir / "outside");
  const fs::path name = dir / "asked";
  const auto linkToVictim = [&] {
    // This removes a link itself and not its target, and it must come first because create_symlink
    // fails on a name that is taken.
    fs::remove(name);
    fs::create_symlink(dir / "outside" / "victim", name);
  };
  struct Case {
    const char* label;
    bool askedAboutALink;  // else about a plain file
    std::function<void()> swap;
  };
  const Case cases[] = {
      {"a link put in the file's place", false, linkToVictim},
      {"another file put in its place", false,
       [&] {
         // The temporary stream is closed at the end of the statement, so the contents are written
         // before the rename puts the file over the name.
         std::ofstream(dir / "other") << "other";
         fs::rename(dir / "other", name);
       }},
      {"a link that now leads elsewhere", true, linkToVictim},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh contents, so damage done in one round cannot show up in the
    // next.
    std::ofstream(dir / "outside" / "victim") << "victim";
    std::ofstream(dir / "target") << "target";
    fs::remove(name);
    if (c.askedAboutALink) {
      fs::create_symlink("target", name);
    } else {
      std::ofstream(name) << "asked about";
    }
    // A new service for each case keeps what an earlier Exists found out of this one.
    LocalFileService files(dir, true);
    ASSERT_TRUE(files.Exists("asked")) << c.label;
    c.swap();
    EXPECT_FALSE(files.Create("asked")) << c.label;
    EXPECT_FALSE(files.IsOpen());
    EXPECT_EQ(Contents("outside/victim"), "victim") << c.label;
    EXPECT_EQ(Contents("target"), "target") << c.label;
    // Only the renamed file leaves a plain file under the name; in the other two cases it is a
    // link to the victim, already checked above.
    if (!fs::is_symlink(name)) {
      EXPECT_EQ(Contents("asked"), "other") << c.label;
    }
  }
  LocalFileService files(dir, true);
  // A name that was free when tested and holds a file by the time of the create.
  ASSERT_FALSE(files.Exists("late"));
  std::ofstream(dir / "late") << "someone else's";
  EXPECT_FALSE(files.Create("late"));
  EXPECT_EQ(Contents("late"), "someone else's");
  // Unchanged, the file found is written; through a link, the link's file.
  std::ofstream(dir / "target") << "old";
  // The last case left this name as a link to the victim.
  fs::remove(name);
  fs::create_symlink("target", name);
  ASSERT_TRUE(files.Exists("asked"));
  ASSERT_TRUE(files.Create("asked"));
  ASSERT_TRUE(files.Write("new"));
  ASSERT_TRUE(files.Close());
  EXPECT_EQ(Contents("target"), "new");
  EXPECT_TRUE(fs::is_symlink(name));
}

TEST_F(LocalFileServiceTest, EraseThroughALinkRemovesTheLinksFileItEmptied) {
  std::ofstream(dir / "target") << "old";
  fs::create_symlink("target", dir / "link");
  LocalFileService files(dir, true);
  ASSERT_TRUE(files.Exists("link"));
  ASSERT_TRUE(files.Create("link"));
  // This is more than two blocks of 1024 bytes, so part of the data is already in the target when
  // Erase is called.
  ASSERT_TRUE(files.Write(std::string(3000, 'x')));
  files.Erase();
  EXPECT_FALSE(fs::exists(dir / "target")) << "the emptied file is erased";
  EXPECT_TRUE(fs::is_symlink(dir / "link")) << "the link itself stays";

  // A file put in the target's place meanwhile is someone else's.
  std::ofstream(dir / "target") << "old";
  // The target was made anew after the first Erase, and the link that stayed leads to it again.
  ASSERT_TRUE(files.Create("link"));
  fs::remove(dir / "target");
  std::ofstream(dir / "target") << "someone else's";
  files.Erase();
  EXPECT_EQ(Contents("target"), "someone else's");
}

}  // namespace
}  // namespace reader
