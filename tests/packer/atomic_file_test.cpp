// Writing the image: a new file or a replaced one gets the bytes whole, through a link the link
// stays and its file gets them, and a device or pipe named as the image is written, not
// replaced by a plain file.
#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  ::umask(saved);
  ASSERT_TRUE(made && replaced) << error;
  EXPECT_EQ(ModeOf(folder.File("new.img")), 0640u);
  EXPECT_EQ(ModeOf(old), 0600u);
  EXPECT_EQ(TempFolder::Read(old), Text(kBytes));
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
