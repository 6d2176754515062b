// The command's own files: the manuscript it reads and the image it writes, whatever names and
// sizes they come with.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packer_files.h"
#include "tests/support/sanitizer_build.h"

namespace reader {
namespace {

using testing::RunPack;
using testing::TempFolder;

const std::string kManuscript = "@title Book\nThe only line.\n";

// The output names the manuscript: directly, through a link either way, or as a second name of
// the same file.
TEST(PackCommand, RefusesAnOutputThatIsTheManuscriptItself) {
  struct Case {
    const char* name;
    const char* manuscript;  // the name given as the manuscript
    const char* output;
  };
  const Case cases[] = {
      {"same name", "book.txt", "book.txt"},
      {"output a link to the manuscript", "book.txt", "link.txt"},
      {"manuscript a link to the output", "link.txt", "book.txt"},
      {"hard link", "book.txt", "hard.txt"},
      {"dotted path", "book.txt", "./sub/../book.txt"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("book.txt", kManuscript);
    std::filesystem::create_directory(folder.File("sub"));
    std::filesystem::create_symlink("book.txt", folder.File("link.txt"));
    std::filesystem::create_hard_link(folder.File("book.txt"), folder.File("hard.txt"));
    const std::string output = folder.File(c.output);
    const testing::CommandRun run = RunPack({folder.File(c.manuscript), "-o", output});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_EQ(run.err, output + ": the output is the manuscript itself\n") << c.name;
    EXPECT_TRUE(TempFolder::Read(folder.File("book.txt")) == kManuscript) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.txt"))) << c.name;
    EXPECT_EQ(folder.Names().size(), 4u) << c.name;
  }
}

// A device that never ends is read only up to the bound, far above any volume.
TEST(PackCommand, StopsReadingAManuscriptFarLargerThanAnyVolume) {
  TempFolder folder;
  const testing::CommandRun run = RunPack({"/dev/zero", "-o", folder.File("x.img")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind("/dev/zero: the manuscript is larger than 64 MB", 0), 0u) << run.err;
  EXPECT_TRUE(folder.Names().empty());
}

long AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

// Under an address-space limit of 24 MB more than the tests use: a manuscript of 10 MB far past
// the line limit is read and reported in that room (only the lines a volume can hold are
// kept), and one that cannot fit is a message with exit 1, not an abort.
TEST(PackCommand, PacksInBoundedMemoryAndRunningOutIsAMessage) {
  if (testing::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";
  struct Case {
    int lines;
    size_t lineLength;
    const char* message;  // how the message goes on after "FILE"
  };
  const Case cases[] = {
      {200000, 50, ":16801: more than 16800 lines"},
      {400000, 100, ": not enough memory to pack the manuscript\n"},  // 40 MB
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string manuscript = folder.File("big.txt");
    {
      std::ofstream out(manuscript, std::ios::binary);
      const std::string line(c.lineLength, 'w');
      for (int n = 0; n < c.lines; ++n) out << line << '\n';
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const long limit = AddressSpaceBytes() + (24L << 20);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_AS, &rl);
      const testing::CommandRun run = RunPack({manuscript, "-o", folder.File("big.img")});
      const ssize_t written = ::write(pipeFds[1], run.err.data(), run.err.size());
      ::_exit(written < 0 ? 99 : run.exitCode);
    }
    ::close(pipeFds[1]);
    std::string err;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) err.append(chunk, n);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err.rfind(manuscript + c.message, 0), 0u) << err;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"big.txt"});
  }
}

}  // namespace
}  // namespace reader
