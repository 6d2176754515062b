#include "host/terminal/terminal_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The erases in the bytes sent (clear, erase to the line's end, a scroll's new row by line feed
// or reverse index), each with whether the background set then was the terminal's default.
std::vector<bool> ErasesInTheDefaultBackground(const std::string& bytes) {
  std::vector<bool> erases;
  bool defaultBackground = true;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes.compare(i, 2, "\x1bM") == 0) {
      erases.push_back(defaultBackground);
      continue;
    }
    if (bytes.compare(i, 2, "\x1b[") != 0) continue;
    size_t end = i + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
      ++end;
    if (end >= bytes.size()) break;
    const std::string params = bytes.substr(i + 2, end - i - 2);
    if (bytes[end] == 'J' || bytes[end] == 'K') erases.push_back(defaultBackground);
    if (bytes[end] == 'm') {
      std::vector<int> numbers;
      size_t at = 0;
      while (at <= params.size()) {
        const size_t semi = std::min(params.find(';', at), params.size());
        numbers.push_back(semi > at ? std::stoi(params.substr(at, semi - at)) : 0);
        at = semi + 1;
      }
      for (size_t n = 0; n < numbers.size(); ++n) {
        const int v = numbers[n];
        if (v == 0 || v == 49) defaultBackground = true;
        if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) defaultBackground = false;
        if (v == 48) {
          defaultBackground = false;
          n += 2;
        }
        if (v == 38) n += 2;
      }
    }
    i = end;
  }
  return erases;
}

// On a terminal wider than the 80 columns every erase is in the default colours, so that the
// columns beyond the frame stay blank in them, whatever background the text has.
TEST_F(TerminalScreenTest, ErasesInTheDefaultColoursWhereTheTerminalIsWider) {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      video_.Put(VideoMemory::IndexOf(col, row), col < 10 ? 'x' : ' ', 0x1F);
    }
  }
  winsize size = {};
  size.ws_row = 30;
  size.ws_col = 100;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  screen_->OnResize();
  const std::string repaint = Present();
  std::vector<bool> erases = ErasesInTheDefaultBackground(repaint);
  ASSERT_FALSE(erases.empty());
  for (size_t i = 0; i < erases.size(); ++i) EXPECT_TRUE(erases[i]) << "erase " << i;
  // Rows that move: a scroll brings a new row in, and blank rows end in an erase.
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      video_.Put(VideoMemory::IndexOf(col, row),
                 static_cast<uint8_t>(col < 2 + row % 7 ? 'a' + row : ' '), 0x1F);
    }
  }
  Present();
  for (int row = 2; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const int from = VideoMemory::IndexOf(col, row + 1);
      video_.Put(VideoMemory::IndexOf(col, row), video_.CharAt(from), 0x1F);
    }
  }
  for (int col = 1; col <= 80; ++col) video_.Put(VideoMemory::IndexOf(col, 24), ' ', 0x1F);
  erases = ErasesInTheDefaultBackground(Present());
  ASSERT_FALSE(erases.empty());
  for (size_t i = 0; i < erases.size(); ++i) EXPECT_TRUE(erases[i]) << "scroll erase " << i;
}

// The notice for a window below 80 x 25, as wide as the window allows, always with the size.
TEST(SizeNoticeTest, FitsTheWidthAndKeepsTheSize) {
  const struct {
    int columns;
    const char* notice;
  } cases[] = {{200, "Please make the window at least 80 x 25"},
               {39, "Please make the window at least 80 x 25"},
               {38, "80 x 25 needed"},
               {20, "80 x 25 needed"},
               {14, "80 x 25 needed"},
               {13, "80x25"},
               {5, "80x25"},
               {3, "80x"},
               {0, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(TerminalScreen::SizeNotice(c.columns), c.notice) << c.columns;
}

// An 80 x 25 pseudo-terminal with streams on its terminal side, and the options of a screen on
// it.
struct PseudoTerminal {
  PseudoTerminal() {
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    out = fdopen(slave, "w");
    in = fdopen(dup(slave), "r");
  }
  ~PseudoTerminal() {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    if (master >= 0) close(master);
  }
  TerminalScreen::Options Options(const std::string& term) const {
    TerminalScreen::Options options;
    options.input = in;
    options.output = out;
    options.term = term;
    return options;
  }
  // What the terminal received: all there is until it stays quiet for a moment.
  std::string Received() const {
    std::string sent;
    char buffer[65536];
    for (pollfd fd = {master, POLLIN, 0}; poll(&fd, 1, 100) > 0;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      sent.append(buffer, static_cast<size_t>(n));
    }
    return sent;
  }

  int master = -1, slave = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
};

// The terminal's modes: raw while the screen holds the terminal, exactly as found after; the
// start and end sequences of the entry around the frames.
TEST(TerminalModesTest, TakenAndGivenBackExactly) {
  const PseudoTerminal pty;
  ASSERT_NE(pty.out, nullptr);
  termios shell = {};
  ASSERT_EQ(tcgetattr(pty.slave, &shell), 0);
  {
    TerminalScreen screen(pty.Options("xterm-256color"));
    screen.TakeOver();
    termios held = {};
    ASSERT_EQ(tcgetattr(pty.slave, &held), 0);
    EXPECT_EQ(held.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(held.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(held.c_oflag & ONLCR, 0u);
    EXPECT_EQ(held.c_cc[VMIN], 1);
    VideoMemory video(25);
    screen.Present(TerminalScreen::Frame{video, 1, 1, true, false});
    screen.GiveBack(TerminalScreen::Handover::kAtProgramCursor);
    termios after = {};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_iflag, shell.c_iflag);
    EXPECT_EQ(after.c_oflag, shell.c_oflag);
    EXPECT_EQ(after.c_lflag, shell.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, shell.c_cc, sizeof shell.c_cc), 0);
  }
  const std::string sent = pty.Received();
  // Alternate screen, no insert mode, auto margins, keypad transmit; then the way back.
  EXPECT_TRUE(sent.starts_with("\x1b[?1049h\x1b[22;0;0t\x1b[4l\x1b[?7h\x1b[?1h\x1b=")) << sent;
  EXPECT_TRUE(sent.ends_with("\x1b[?1049l\x1b[23;0;0t\r\x1b[?1l\x1b>")) << sent;
}

// The description that the start-up probe read is the one used: the terminal type is not looked
// up again (here it names no terminal at all).
TEST(TerminalModesTest, TheProbedDescriptionIsNotReadAgain) {
  const PseudoTerminal pty;
  ASSERT_NE(pty.out, nullptr);
  TerminalScreen::Options options = pty.Options("no-such-terminal");
  options.description = TerminalScreen::ProbeTerminal(pty.out, "vt100").description;
  ASSERT_NE(options.description, nullptr);
  TerminalScreen screen(options);
  EXPECT_NO_THROW(screen.TakeOver());
  options.description = nullptr;
  TerminalScreen unknown(options);
  EXPECT_THROW(unknown.TakeOver(), std::runtime_error);
}

// A crash after the terminal grew from 25 to 40 rows: the crash reset is the one of the new size
// (the whole screen as the scroll region), without the entry's padding, and leaves the cursor at
// the bottom left on an erased row, as an end that did not go in order does, then the modes.
TEST(TerminalCrashTest, TheResetFitsTheTerminalAsItIsNow) {
  const struct {
    const char* term;
    std::string_view reset;
  } kCases[] = {
      {"vt100", "\x0f\x1b[m\x0f\x1b[1;40r\x1b[40;1H\x1b[K\r\x1b[?1l\x1b>"},
      {"vt220", "\x1b(B\x1b[m\x1b(B\x1b[1;40r\x1b[?25h\x1b[40;1H\x1b[K\r"},
      {"linux", "\x0f\x1b[m\x0f\x1b[1;40r\x1b[?25h\x1b[?0c\x1b[40;1H\x1b[K\x1b[39;49m\r"},
  };
  for (const auto& c : kCases) {
    const PseudoTerminal pty;
    ASSERT_NE(pty.out, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TerminalScreen::Options options = pty.Options(c.term);
      options.rows = 25;
      TerminalScreen screen(options);
      screen.TakeOver();
      VideoMemory video(25);
      screen.Present(TerminalScreen::Frame{video, 1, 1, false, false});
      winsize taller = {};
      taller.ws_row = 40;
      taller.ws_col = 80;
      ioctl(pty.master, TIOCSWINSZ, &taller);
      screen.OnResize();
      screen.Present(TerminalScreen::Frame{video, 1, 1, false, false});
      std::abort();
    }
    std::string received;
    int status = 0;
    bool gone = false;
    for (int round = 0; round < 3000 && !gone; ++round) {
      gone = waitpid(child, &status, WNOHANG) == child;
      received += pty.Received();
    }
    ASSERT_TRUE(gone) << c.term;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << c.term << " " << status;
    EXPECT_TRUE(received.ends_with(c.reset)) << c.term << ": " << received;
    EXPECT_EQ(received.find("$<"), std::string::npos) << c.term << ": padding sent as text";
  }
}

// A locale whose character set is ASCII: the bars' arrows and other glyphs it lacks go as their
// ASCII stand-ins, box lines through the terminal's line-drawing set where it has one.
TEST(TerminalGlyphsTest, GlyphsTheLocaleLacksShowTheirStandIns) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  for (const char* term : {"xterm-256color", "ansi", "vt100", "linux"}) {
    PseudoTerminal pty;
    ASSERT_NE(pty.out, nullptr);
    TerminalScreen::Options options = pty.Options(term);
    options.utf8 = false;
    TerminalScreen screen(options);
    screen.TakeOver();
    VideoMemory video(25);
    const uint8_t glyphs[] = {0x18, '/',  0x19, ' ', 0x82, ' ', 0x80,
                              ' ',  0x11, 0x10, ' ', 0xB2, 0xC4};
    for (size_t i = 0; i < sizeof glyphs; ++i)
      video.Put(VideoMemory::IndexOf(static_cast<int>(i) + 1, 25), glyphs[i], 0x07);
    screen.Present(TerminalScreen::Frame{video, 1, 1, false, false});
    const std::string sent = pty.Received();
    const size_t row = sent.find("^/v e C <> ");
    ASSERT_NE(row, std::string::npos) << term << ": " << sent;
    EXPECT_EQ(sent.substr(row, 16).find('?'), std::string::npos) << term << ": " << sent;
  }
  std::setlocale(LC_ALL, "C.UTF-8");
}

}  // namespace
}  // namespace reader
