// The send-to-file rules that every host's file service keeps: a table of cases on the local
// file system, built and run in the Linux build and (under wine) in the Windows build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/local_file_service.h"
#include "tests/host/file_folder_fixture.h"

namespace reader {
namespace {

namespace fs = std::filesystem;

using FileServiceRulesTest = FileFolderTest;

TEST_F(FileServiceRulesTest, CreateWriteCloseAndReadBack) {
  LocalFileService files(dir.string(), true);
  EXPECT_FALSE(files.Exists("out.txt"));
  ASSERT_TRUE(files.Create("out.txt"));
  EXPECT_TRUE(files.IsOpen());
  EXPECT_TRUE(files.Write("\r\n\r\n"));
  EXPECT_TRUE(files.Write(std::string(3000, 'x')));
  EXPECT_TRUE(files.Close());
  EXPECT_FALSE(files.IsOpen());
  EXPECT_TRUE(files.Exists("out.txt"));
  EXPECT_EQ(Contents("out.txt"), "\r\n\r\n" + std::string(3000, 'x'));
}

TEST_F(FileServiceRulesTest, DataReachTheFileInBlocksOf1024) {
  LocalFileService files(dir.string(), true);
  ASSERT_TRUE(files.Create("b.txt"));
  ASSERT_TRUE(files.Write(std::string(1023, 'a')));
  EXPECT_EQ(fs::file_size(dir / "b.txt"), 0u);
  ASSERT_TRUE(files.Write("b"));
  EXPECT_EQ(fs::file_size(dir / "b.txt"), 1024u);
  ASSERT_TRUE(files.Close());
}

TEST_F(FileServiceRulesTest, CreateEmptiesAnExistingFile) {
  std::ofstream(dir / "old.txt") << "old contents";
  LocalFileService files(dir.string(), true);
  ASSERT_TRUE(files.Create("old.txt"));
  ASSERT_TRUE(files.Close());
  EXPECT_EQ(Contents("old.txt"), "");
}

TEST_F(FileServiceRulesTest, ConfinedModeRefusesNamesOutsideTheFolder) {
  LocalFileService files((dir / "inner").string(), true);
  fs::create_directory(dir / "inner");
  std::ofstream(dir / "outside.txt") << "keep";
  for (const char* name : {"../outside.txt", "/tmp/reader-escape.txt", "a/../../outside.txt", ""}) {
    EXPECT_FALSE(files.Create(name)) << name;
    EXPECT_FALSE(files.Exists(name)) << name;
  }
  EXPECT_EQ(Contents("outside.txt"), "keep");
  EXPECT_FALSE(fs::exists("/tmp/reader-escape.txt"));
  EXPECT_TRUE(files.Create("fine..name"));  // dots inside a name are no parent folder
  files.Erase();
}

TEST_F(FileServiceRulesTest, UnconfinedTakesNamesRelativeToBase) {
  LocalFileService files(dir.string(), false);
  ASSERT_TRUE(files.Create((dir / "abs.txt").string()));
  ASSERT_TRUE(files.Write("x"));
  ASSERT_TRUE(files.Close());
  EXPECT_EQ(Contents("abs.txt"), "x");
}

TEST_F(FileServiceRulesTest, EraseRemovesCreatedOrEmptiedFile) {
  std::ofstream(dir / "existing.txt") << "data";
  LocalFileService files(dir.string(), true);
  for (const char* name : {"new.txt", "existing.txt"}) {
    ASSERT_TRUE(files.Create(name));
    ASSERT_TRUE(files.Write("partial"));
    files.Erase();
    EXPECT_FALSE(files.IsOpen());
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

TEST_F(FileServiceRulesTest, AFolderIsNoFileThatCanBeReadOrCreated) {
  fs::create_directory(dir / "folder");
  LocalFileService files(dir.string(), true);
  EXPECT_FALSE(files.Exists("folder"));
  EXPECT_FALSE(files.Create("folder"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// Renamed over the open file (the one way on Windows, where an open file's name cannot be
// taken by a new file; removed and made anew: the POSIX service's own test).
TEST_F(FileServiceRulesTest, EraseLeavesAFileRenamedOverItMeanwhile) {
  LocalFileService files(dir.string(), true);
  ASSERT_TRUE(files.Create("swap.txt"));
  std::ofstream(dir / "other.txt") << "someone else's";
  std::error_code refused;
  fs::rename(dir / "other.txt", dir / "swap.txt", refused);
  if (refused) GTEST_SKIP() << "this system lets no file take the name of an open file";
  files.Erase();
  EXPECT_EQ(Contents("swap.txt"), "someone else's");
}

TEST_F(FileServiceRulesTest, CreateInMissingFolderFails) {
  LocalFileService files(dir.string(), true);
  EXPECT_FALSE(files.Create("no/such/folder.txt"));
  EXPECT_FALSE(files.IsOpen());
  EXPECT_FALSE(files.Write("x"));
}

}  // namespace
}  // namespace reader
