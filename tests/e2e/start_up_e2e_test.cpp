// The real program refusing to start: too few file descriptors for its own needs, and terminal
// types it cannot draw on. It runs on a pseudo-terminal of its own (its controlling terminal);
// every refusal must be one line "reader: ..." on standard error and exit code 1, with not a
// byte sent to the terminal and its modes as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace reader::e2e {
namespace {

struct StartUpCase {
  const char* name;
  int openFiles;  // the limit of open files; 0: as inherited
  const char* term;
  std::string message;  // standard error
};

void PrintTo(const StartUpCase& c, std::ostream* out) {
  *out << c.name;
}

// Terminal types derived from xterm-256color with one capability taken away.
constexpr char kTestEntries[] =
    "reader-no-cup|xterm-256color without cursor addressing,\n"
    "\tcup@, use=xterm-256color,\n"
    "reader-no-clear|xterm-256color without clearing the screen,\n"
    "\tclear@, use=xterm-256color,\n"
    "xterm-reader-no-cup|a type of a known family that has an entry without cursor addressing,\n"
    "\tcup@, use=xterm-256color,\n";

struct Outcome {
  int status = -1;
  std::string stderrText;
  std::string terminalOutput;  // what the program sent to the terminal
  bool modesKept = false;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

[[noreturn]] void ExecReader(int terminal, int stderrFd, const StartUpCase& c,
                             const std::string& terminfo) {
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, 0);
  dup2(terminal, 1);
  dup2(stderrFd, 2);
  close_range(3, ~0u, 0);
  setenv("TERM", c.term, 1);
  setenv("TERMINFO", terminfo.c_str(), 1);
  if (c.openFiles > 0) {
    const rlimit limit{static_cast<rlim_t>(c.openFiles), static_cast<rlim_t>(c.openFiles)};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  execl(READER_E2E_SCREEN_BINARY, READER_E2E_SCREEN_BINARY, static_cast<char*>(nullptr));
  _exit(127);
}

// Runs the reader on a fresh pseudo-terminal of 80 x 25; a reader that has not ended after ten
// seconds is killed.
Outcome RunReader(const StartUpCase& c, const std::string& terminfo) {
  Outcome outcome;
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return outcome;
  termios before{};
  tcgetattr(slave, &before);
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0) return outcome;
  const pid_t child = fork();
  if (child == 0) ExecReader(slave, errPipe[1], c, terminfo);
  close(errPipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0 && (fd.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) outcome.terminalOutput.append(buffer, static_cast<size_t>(n));
    }
    if (waitpid(child, &outcome.status, WNOHANG) == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &outcome.status, 0);
      break;
    }
  }
  outcome.stderrText = ReadAll(errPipe[0]);
  close(errPipe[0]);
  termios after{};
  tcgetattr(slave, &after);
  outcome.modesKept = std::memcmp(&before, &after, sizeof before) == 0;
  close(slave);
  close(master);
  return outcome;
}

class StartUpFailure : public ::testing::TestWithParam<StartUpCase> {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/reader-start-up-XXXXXX";
    terminfo_ = mkdtemp(pattern);
    const std::string source = terminfo_ + "/entries.src";
    std::ofstream(source) << kTestEntries;
    const std::string tic = "tic -x -o " + terminfo_ + " " + source + " >/dev/null 2>&1";
    ticWorked_ = std::system(tic.c_str()) == 0;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(terminfo_); }

  static std::string terminfo_;
  static bool ticWorked_;
};

std::string StartUpFailure::terminfo_;
bool StartUpFailure::ticWorked_ = false;

TEST_P(StartUpFailure, OneTrueLineAndExitCodeOneWithTheTerminalUntouched) {
  const StartUpCase& c = GetParam();
  if (READER_SANITIZED && c.openFiles > 0) {
    // UBSan checks a dynamic type through a pipe of its own: with no descriptor to spare it
    // reports every object as having an invalid vptr.
    GTEST_SKIP() << "the sanitizers need file descriptors of their own";
  }
  if (std::string(c.term).find("reader-") != std::string::npos && !ticWorked_) {
    GTEST_SKIP() << "tic cannot compile the test's terminal types";
  }
  const Outcome outcome = RunReader(c, terminfo_);
  ASSERT_TRUE(WIFEXITED(outcome.status))
      << "status " << outcome.status << ", standard error: " << outcome.stderrText;
  EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
  EXPECT_EQ(outcome.stderrText, c.message);
  EXPECT_EQ(outcome.terminalOutput, "");
  EXPECT_TRUE(outcome.modesKept);
}

// The refusals of a terminal type, as the program names them.
constexpr char kName[] = "reader_e2e_screen: ";
constexpr char kRemedy[] = "(TERM=xterm-256color suits most terminals)\n";

std::string NoEntry(const std::string& type) {
  return kName + ("the terminal type '" + type) +
         "' has no terminfo entry here: install its entry, or run with TERM set to a type this "
         "system has " +
         kRemedy;
}

std::string CannotUse(const std::string& type, const std::string& what) {
  return kName + ("cannot use the terminal type '" + type + "': it cannot " + what) +
         "; run with TERM set to your terminal's type " + kRemedy;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StartUpFailure,
    ::testing::Values(
        StartUpCase{"NoFilesForTheSignalPipe", 4, "xterm-256color",
                    std::string(kName) + "cannot create the signal pipe: Too many open files\n"},
        StartUpCase{
            "NoFileForTheTerminalDescription", 5, "xterm-256color",
            std::string(kName) + "cannot read the terminal description: Too many open files\n"},
        StartUpCase{"UnknownTerminalType", 0, "reader-no-such-terminal",
                    NoEntry("reader-no-such-terminal")},
        StartUpCase{"UnknownTypeWithControlCharacters", 0, "reader-\x1b]2;x\a",
                    NoEntry("reader-^[]2;x^G")},
        StartUpCase{"UnknownTypeWithC1Controls", 0,
                    "reader-\xc2\x9b"
                    "2J\x9b"
                    "1m",
                    NoEntry("reader-U+009B2J\\x9B1m")},
        StartUpCase{"NoTerminalType", 0, "",
                    std::string(kName) + "the terminal type is not set: run with TERM set to it " +
                        kRemedy},
        StartUpCase{"DumbTerminal", 0, "dumb", CannotUse("dumb", "move the cursor")},
        StartUpCase{"NoCursorAddressing", 0, "reader-no-cup",
                    CannotUse("reader-no-cup", "move the cursor")},
        StartUpCase{"FamilyTypeWithoutCursorAddressing", 0, "xterm-reader-no-cup",
                    CannotUse("xterm-reader-no-cup", "move the cursor")},
        StartUpCase{"NoClearScreen", 0, "reader-no-clear",
                    CannotUse("reader-no-clear", "clear the screen")}),
    [](const ::testing::TestParamInfo<StartUpCase>& param) { return param.param.name; });

}  // namespace
}  // namespace reader::e2e
