// What the Windows file service and the files written whole add to the shared rules: the names
// of Windows paths, and the state file's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/atomic_file.h"
#include "host/local_file_service.h"
#include "tests/host/file_folder_fixture.h"

namespace reader {
namespace {

namespace fs = std::filesystem;

using WindowsFilesTest = FileFolderTest;

TEST_F(WindowsFilesTest, ConfinedModeRefusesDrivesRootsStreamsAndParentFolders) {
  fs::create_directory(dir / "inner");
  std::ofstream(dir / "outside.txt") << "keep";
  LocalFileService files((dir / "inner").string(), true);
  const std::string outside = (dir / "outside.txt").string();
  for (const std::string& name : {outside, std::string("\\outside.txt"),
                                  std::string("..\\outside.txt"), std::string("a\\..\\..\\x.txt"),
                                  std::string("C:outside.txt"), std::string("x.txt:stream")}) {
    EXPECT_FALSE(files.Exists(name)) << name;
    EXPECT_FALSE(files.Create(name)) << name;
  }
  EXPECT_EQ(Contents("outside.txt"), "keep");
  ASSERT_TRUE(files.Create("sub.txt"));
  files.Close();
  EXPECT_TRUE(fs::exists(dir / "inner" / "sub.txt"));
}

TEST_F(WindowsFilesTest, GlyphsOfANameAreTheFilesName) {
  LocalFileService files(dir.string(), true);
  ASSERT_TRUE(files.Create("caf\x82.txt"));  // code page 437: e acute
  files.Close();
  EXPECT_TRUE(fs::exists(dir / L"caf\u00e9.txt"));
}

TEST_F(WindowsFilesTest, StateFileFoldersAreMadeAndItsFileReadBack) {
  const std::string file = (dir / "Local" / "reader" / "0123.position").string();
  std::string error;
  ASSERT_TRUE(MakeFoldersOf(file, error)) << error;
  EXPECT_TRUE(fs::is_directory(dir / "Local" / "reader"));
  const std::string text = "reader position\nline 5\ncolumn 0\n";
  ASSERT_TRUE(WriteFileAtomically(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error))
      << error;
  EXPECT_EQ(ReadSmallFile(file, 64), text);
  EXPECT_EQ(ReadSmallFile(file, 10), std::nullopt);  // longer than the limit
  EXPECT_EQ(ReadSmallFile((dir / "none").string(), 64), std::nullopt);
  EXPECT_EQ(ReadSmallFile(dir.string(), 64), std::nullopt);  // a folder
  // Replaced whole: no temporary file is left beside it.
  ASSERT_TRUE(WriteFileAtomically(file, std::span<const uint8_t>(), error)) << error;
  EXPECT_EQ(ReadSmallFile(file, 64), "");
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir / "Local" / "reader"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace reader
