// Writing the image: a new file or a replaced one gets the bytes whole, through a link the link
// stays and its file gets them, and a device or pipe named as the image is written, not
// replaced by a plain file. Both atomic writes (the image's and the saved state's) sync the
// file before the rename and its folder after it, and report a sync that fails.
#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/file_sync.h"
#include "packer_files.h"

namespace reader {
namespace {

using testing::TempFolder;

const std::vector<uint8_t> kBytes = {'i', 'm', 'a', 'g', 'e', 0, 0x49};

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(ImageWrite, ThroughALinkTheLinkStaysAndItsFileGetsTheBytes) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("images"));
  const std::string target = folder.Write("images/book.img", "old");
  std::filesystem::create_symlink("images/book.img", folder.File("book.img"));
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(folder.File("book.img"), kBytes, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("book.img")));
  EXPECT_EQ(TempFolder::Read(target), Text(kBytes));
  // A link to a file that does not exist yet makes that file.
  std::filesystem::create_symlink("images/new.img", folder.File("new.img"));
  ASSERT_TRUE(WriteFileAtomically(folder.File("new.img"), kBytes, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("new.img")));
  EXPECT_EQ(TempFolder::Read(folder.File("images/new.img")), Text(kBytes));
}

TEST(ImageWrite, APipeIsWrittenAndStaysAPipe) {
  TempFolder folder;
  const std::string pipe = folder.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Held open for reading and writing, the pipe takes the bytes without a reader thread.
  const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::string error;
  EXPECT_TRUE(WriteFileAtomically(pipe, kBytes, error)) << error;
  std::string received(64, '\0');
  const ssize_t n = ::read(fd, received.data(), received.size());
  received.resize(n > 0 ? static_cast<size_t>(n) : 0);
  ::close(fd);
  EXPECT_EQ(received, Text(kBytes));
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

TEST(ImageWrite, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  TempFolder folder;
  const mode_t saved = ::umask(027);
  std::string error;
  const bool made = WriteFileAtomically(folder.File("new.img"), kBytes, error);
  const std::string old = folder.Write("old.img", "old");
  ::chmod(old.c_str(), 0600);
  const bool replaced = WriteFileAtomically(old, kBytes, error);
  // New contents never run as the replaced file's owner or group.
  const std::string setId = folder.Write("set-id.img", "old");
  ::chmod(setId.c_str(), 06755);
  const bool setIdReplaced = WriteFileAtomically(setId, kBytes, error);
  ::umask(saved);
  ASSERT_TRUE(made && replaced && setIdReplaced) << error;
  EXPECT_EQ(ModeOf(folder.File("new.img")), 0640u);
  EXPECT_EQ(ModeOf(old), 0600u);
  EXPECT_EQ(TempFolder::Read(old), Text(kBytes));
  EXPECT_EQ(ModeOf(setId), 0755u);
}

// The syncs one write makes, as ReplaceSyncCall's stand-in sees them: whether it synced a folder,
// and what the file written held at that moment.
struct Sync {
  bool folder;
  std::string fileText;
  bool operator==(const Sync&) const = default;
};
std::vector<Sync> syncs;
std::string watchedFile;
enum class Fail { kNone, kFile, kFolder } failing = Fail::kNone;

int RecordingSync(int fd) {
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  syncs.push_back({folder, TempFolder::Read(watchedFile)});
  if (failing == (folder ? Fail::kFolder : Fail::kFile)) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

// Puts RecordingSync in fsync's place for one test.
class RecordedSyncs {
 public:
  RecordedSyncs(const std::string& file, Fail fail) : replaced_(ReplaceSyncCall(RecordingSync)) {
    syncs.clear();
    watchedFile = file;
    failing = fail;
  }
  ~RecordedSyncs() { ReplaceSyncCall(replaced_); }

 private:
  SyncCall replaced_;
};

using Writer = bool (*)(const std::string&, std::span<const uint8_t>, std::string&);
const struct {
  const char* name;
  Writer write;
} kWriters[] = {
    {"image", WriteFileAtomically},
    {"private file", WritePrivateFileAtomically},
};

TEST(ImageWrite, TheFileIsSyncedBeforeTheRenameAndItsFolderAfterIt) {
  for (const auto& w : kWriters) {
    TempFolder folder;
    const std::string file = folder.Write("book.img", "old");
    RecordedSyncs recorded(file, Fail::kNone);
    std::string error;
    ASSERT_TRUE(w.write(file, kBytes, error)) << w.name << ": " << error;
    const std::vector<Sync> expected = {{false, "old"}, {true, Text(kBytes)}};
    EXPECT_EQ(syncs, expected) << w.name;
  }
}

TEST(ImageWrite, AFailedSyncIsReportedAndLeavesNoTemporaryFile) {
  const struct {
    Fail fail;
    const char* message;  // in the error
    const char* left;     // what the file then holds
  } cases[] = {
      // Before the rename: the old file stays as it was.
      {Fail::kFile, "Input/output error", "old"},
      // After it: the new file is in place, but its name may not outlast a power loss.
      {Fail::kFolder, "the folder cannot be synced: Input/output error", nullptr},
  };
  for (const auto& w : kWriters) {
    for (const auto& c : cases) {
      TempFolder folder;
      const std::string file = folder.Write("book.img", "old");
      RecordedSyncs recorded(file, c.fail);
      std::string error;
      EXPECT_FALSE(w.write(file, kBytes, error)) << w.name;
      EXPECT_NE(error.find(c.message), std::string::npos) << w.name << ": " << error;
      EXPECT_EQ(TempFolder::Read(file), c.left != nullptr ? c.left : Text(kBytes)) << w.name;
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"book.img"}) << w.name;
    }
  }
}

// The temporary file beside the image stays within the longest name a folder allows.
TEST(ImageWrite, NamesUpToTheLongestAFolderAllows) {
  TempFolder folder;
  for (size_t length = 245; length <= 255; ++length) {
    const std::string image = folder.File(std::string(length, 'i'));
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(image, kBytes, error)) << length << ": " << error;
    EXPECT_EQ(TempFolder::Read(image), Text(kBytes)) << length;
    ASSERT_TRUE(WriteFileAtomically(image, kBytes, error)) << length << ": " << error;  // again
  }
  EXPECT_EQ(folder.Names().size(), 11u);
}

// In a sticky, world-writable folder a link is followed only when this user or the folder's
// owner owns it, as the kernel's protected_symlinks rule has it.
TEST(ImageWrite, ALinkThatAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* name;
    uid_t linkOwner;
    uid_t folderOwner;
    mode_t folderMode;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a shared folder", kOther, 0, 01777, false},
      {"my own link in a shared folder", 0, 0, 01777, true},
      {"the folder owner's link", kOther, kOther, 01777, true},
      {"another user's link in a folder that is not sticky", kOther, 0, 0777, true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Write("target.img", "old");
    const std::string shared = folder.File("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
    const std::string link = shared + "/book.img";
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    std::string error;
    EXPECT_EQ(WriteFileAtomically(link, kBytes, error), c.followed) << c.name;
    EXPECT_EQ(TempFolder::Read(target), c.followed ? Text(kBytes) : "old") << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
    if (!c.followed) {
      EXPECT_NE(error.find("another user owns"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace reader
