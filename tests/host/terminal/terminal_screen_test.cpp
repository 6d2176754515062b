#include "host/terminal/terminal_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "host/video_memory.h"
#include "tests/support/sanitizer_build.h"

namespace reader {
namespace {

// A terminal screen (xterm-256color, 80 x 25) on a pseudo-terminal; Present gives the bytes the
// terminal received for it.
class TerminalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    out_ = fdopen(slave_, "w");
    in_ = fdopen(dup(slave_), "r");
    TerminalScreen::Options options;
    options.input = in_;
    options.output = out_;
    options.term = "xterm-256color";
    options.rows = 25;
    screen_ = std::make_unique<TerminalScreen>(options);
    screen_->TakeOver();
    Received();
  }
  void TearDown() override {
    screen_.reset();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
  }

  std::string Present(int col = 1, int row = 1) {
    screen_->Present(TerminalScreen::Frame{video_, col, row, true, false});
    return Received();
  }

  // What reached the terminal so far: read up to a marker written behind it.
  std::string Received() {
    static constexpr std::string_view kMarker = "\x1b_mark\x1b\\";
    EXPECT_EQ(write(slave_, kMarker.data(), kMarker.size()), static_cast<ssize_t>(kMarker.size()));
    std::string received;
    char buffer[65536];
    while (received.size() < kMarker.size() ||
           received.compare(received.size() - kMarker.size(), kMarker.size(), kMarker) != 0) {
      pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0) break;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    if (received.size() >= kMarker.size()) received.resize(received.size() - kMarker.size());
    return received;
  }

  VideoMemory video_{25};
  int master_ = -1, slave_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::unique_ptr<TerminalScreen> screen_;
};

TEST_F(TerminalScreenTest, SendsOnlyWhatChanged) {
  for (int col = 1; col <= 80; ++col) {
    video_.Put(VideoMemory::IndexOf(col, 12), static_cast<uint8_t>('a' + col % 26), 0x1E);
  }
  const std::string first = Present();
  EXPECT_NE(first.find("bcdefghijklmnopqrstuvwxyz"), std::string::npos);

  EXPECT_EQ(Present(), "") << "an unchanged screen";
  const uint8_t was = video_.CharAt(VideoMemory::IndexOf(40, 12));
  video_.Put(VideoMemory::IndexOf(40, 12), 0x82, 0x1E);  // e acute
  video_.Put(VideoMemory::IndexOf(40, 12), was, 0x1E);   // back as it was: nothing to send
  EXPECT_EQ(Present(), "");

  video_.Put(VideoMemory::IndexOf(40, 12), 0x82, 0x1E);
  const std::string one = Present();
  EXPECT_NE(one.find("\u00e9"), std::string::npos);
  EXPECT_EQ(one.find("bcdefghijklmnopqrstuvwxyz"), std::string::npos) << "the row sent again";
}

TEST_F(TerminalScreenTest, CursorMovesWithoutRedrawing) {
  video_.Put(VideoMemory::IndexOf(1, 1), 'x', 0x07);
  Present();
  const std::string moved = Present(10, 5);
  EXPECT_NE(moved, "");
  EXPECT_EQ(moved.find('x'), std::string::npos);
}

// write() calls the process has made so far.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

void WriteProse(VideoMemory& video, int firstLine) {
  for (int row = 2; row <= 24; ++row) {
    const std::string text = "Line " + std::to_string(firstLine + row) + " of the prose here";
    for (int col = 1; col <= 80; ++col) {
      const size_t i = static_cast<size_t>(col - 1);
      video.Put(VideoMemory::IndexOf(col, row), i < text.size() ? text[i] : ' ', 0x07);
    }
  }
  for (int col = 1; col <= 80; ++col) video.Put(VideoMemory::IndexOf(col, 25), 'S', 0x70);
}

TEST_F(TerminalScreenTest, EachFrameIsOneWrite) {
  if (testing::kAddressSanitizer) GTEST_SKIP() << "write() calls of the sanitizer's own";
  WriteProse(video_, 0);
  for (int frame = 0; frame < 3; ++frame) {
    WriteProse(video_, frame * 22);
    const long before = WriteCalls();
    screen_->Present(TerminalScreen::Frame{video_, 1, 1, false, false});
    const long after = WriteCalls();
    if (before < 0) GTEST_SKIP() << "no /proc/self/io";
    EXPECT_EQ(after - before, 1) << "frame " << frame;
    Received();
  }
}

TEST_F(TerminalScreenTest, RowsThatMoveAreScrolledNotSentAgain) {
  WriteProse(video_, 0);
  Present();
  WriteProse(video_, 1);  // one line down: rows 3..24 move up to 2..23
  const std::string down = Present();
  EXPECT_NE(down.find("Line 25 "), std::string::npos) << "the new bottom row";
  EXPECT_EQ(down.find("Line 24 "), std::string::npos) << "a moved row sent again";
  EXPECT_NE(down.find("\x1b[2;24r"), std::string::npos) << "the text rows as scroll region";
  WriteProse(video_, 0);  // and back up
  const std::string up = Present();
  EXPECT_NE(up.find("Line 2 "), std::string::npos);
  EXPECT_EQ(up.find("Line 3 "), std::string::npos);
  EXPECT_EQ(up.find("\x1b[2;24r"), std::string::npos) << "the region set again";
}

}  // namespace
}  // namespace reader
