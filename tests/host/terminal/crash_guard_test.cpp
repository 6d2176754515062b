// The crash guard on a pseudo-terminal: a child process takes the terminal into raw mode, arms
// the guard and dies of a stack overflow; the terminal must be given back (its modes and the
// reset sequence) and the error must take its course (the signal, or the sanitizer's report).

#include "host/terminal/crash_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/support/sanitizer_build.h"

namespace reader {
namespace {

// Recurses until the stack is gone (stop is never reached).
int Deeper(int depth, const volatile int* stop) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == *stop) return 0;
  return Deeper(depth + 1, stop) + frame[0];
}

TEST(CrashGuardTest, StackOverflowGivesTheTerminalBack) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before = {};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    dup2(slave, STDERR_FILENO);  // a sanitizer's report goes to the terminal too
    termios raw = before;
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    CrashGuard::Arm(slave, before, "<terminal reset>");
    static volatile int stop = -1;
    _exit(Deeper(0, &stop));
  }
  // What reaches the terminal until the child is gone (the test keeps the terminal open).
  std::string received;
  char buffer[4096];
  int status = 0;
  bool gone = false;
  for (int round = 0; round < 3000 && !gone; ++round) {
    gone = waitpid(child, &status, WNOHANG) == child;
    pollfd fd = {master, POLLIN, 0};
    while (poll(&fd, 1, gone ? 0 : 10) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
  }
  ASSERT_TRUE(gone);
  EXPECT_NE(received.find("<terminal reset>"), std::string::npos) << received;
  termios after = {};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "terminal modes";
  if (testing::kAddressSanitizer) {
    EXPECT_NE(received.find("AddressSanitizer: stack-overflow"), std::string::npos) << received;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace reader
