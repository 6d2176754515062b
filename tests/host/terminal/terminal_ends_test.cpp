// What a terminal shows at its ends and corners, read by an independent terminal model
// (libvterm) from every byte the screen sent: the bottom-right cell, the colours after a clear
// that resets the terminal, where a cursor that cannot be hidden waits, and a frame whose write
// stalls and is interrupted.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <string>
#include <thread>

#include "host/terminal/signal_watch.h"
#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"
#include "tests/host/terminal/terminal_model.h"

namespace reader {
namespace {

// A screen on a tapped terminal of columns x rows, and the model that reads what it sends.
struct ModelledScreen {
  ModelledScreen(const std::string& term, int columns, int rows = 25)
      : terminal(columns, rows), model(rows, columns) {
    std::setlocale(LC_ALL, "C.UTF-8");
    options = terminal.Options(term, 25);
    screen = std::make_unique<TerminalScreen>(options);
    screen->TakeOver();
  }
  ~ModelledScreen() { screen.reset(); }

  void Present(const VideoMemory& video, bool cursorVisible = false, int column = 1, int row = 1) {
    screen->Present(TerminalScreen::Frame{video, column, row, cursorVisible, false});
    model.Feed(terminal.Take());
  }
  void Resize(int columns, int rows) {
    terminal.Resize(columns, rows);
    model.Resize(rows, columns);
    screen->OnResize();
  }
  std::string Differences(const VideoMemory& video, int rows = 25) const {
    return test::CompareFrame(model, video, rows, options.depth, false);
  }

  test::TappedTerminal terminal;
  test::TerminalModel model;
  TerminalScreen::Options options;
  std::unique_ptr<TerminalScreen> screen;
};

// A text window of blanks in attr, a top bar, and a bottom bar in barAttr written to its last
// column.
VideoMemory Screen(uint8_t attr, uint8_t barAttr) {
  VideoMemory video(25);
  const std::string top = "The top bar";
  const std::string bottom = " L:   29   6% the bottom bar, written to its very last column:X";
  for (int col = 1; col <= 80; ++col) {
    const size_t i = static_cast<size_t>(col - 1);
    video.Put(VideoMemory::IndexOf(col, 1), i < top.size() ? top[i] : ' ', barAttr);
    for (int row = 2; row <= 24; ++row) {
      video.Put(VideoMemory::IndexOf(col, row), row == 12 && col == 40 ? '*' : ' ', attr);
    }
    const char c = col == 80 ? 'X' : (i < bottom.size() ? bottom[i] : '.');
    video.Put(VideoMemory::IndexOf(col, 25), c, barAttr);
  }
  return video;
}

// The true bottom-right cell is drawn with the entry's own means where writing it would scroll
// (am without xenl: insert mode, or inserting a character), and left alone only where the
// entry has no means and it is the terminal's own corner. The corner has colours of its own,
// unlike the cell left of it (drawn again in its own colours by the insert), and changes alone
// in a second frame; a third frame writes in the middle (as it would not in insert mode).
TEST(TerminalEndsTest, TheBottomRightCellIsDrawnWhereTheEntryCan) {
  const struct {
    const char* term;
    int columns;
    bool cornerDrawn;
  } kCases[] = {
      {"xterm-256color", 80, true},  // xenl: written as any cell
      {"ansi", 80, true},            // ich
      {"cygwin", 80, true},          // smir/rmir
      {"cons25", 80, true},          // ich1
      {"pcansi", 80, false},         // no means: the terminal's corner stays as it is
      {"pcansi", 100, true},         // the frame's corner is not the terminal's
      {"ansi", 100, true},
  };
  const int corner = VideoMemory::IndexOf(80, 25);
  for (const auto& c : kCases) {
    ModelledScreen s(c.term, c.columns);
    VideoMemory screen = Screen(0x1F, 0x30);
    const VideoMemory* video = &screen;
    for (const int frame : {1, 2, 3}) {
      if (frame < 3) screen.Put(corner, frame == 1 ? 'X' : 'Y', frame == 1 ? 0x4E : 0x2F);
      if (frame == 3) screen.Put(VideoMemory::IndexOf(40, 12), '#', 0x1F);
      s.Present(screen);
      const std::string where = std::string(c.term) + " " + std::to_string(c.columns) +
                                " columns, frame " + std::to_string(frame);
      if (s.options.description->Flag("am") && !s.options.description->Flag("xenl")) {
        EXPECT_EQ(s.model.cornerWrites(), 0) << where << ": the screen would scroll";
      }
      if (c.cornerDrawn) {
        EXPECT_EQ(s.Differences(*video), "") << where;
        continue;
      }
      EXPECT_EQ(s.Differences(*video, 24), "") << where;
      for (int column = 0; column < 79; ++column) {
        ASSERT_EQ(s.model.CharAt(24, column),
                  static_cast<uint32_t>(video->CharAt(24 * 80 + column)))
            << where << " column " << column + 1;
      }
      EXPECT_EQ(s.model.RenditionAt(24, 78), s.model.RenditionAt(24, 77)) << where;
      EXPECT_EQ(s.model.CharAt(24, 79), U' ') << where;
    }
  }
}

// A start in a terminal below 80 x 25 (80 x 24 is a common default): the notice alone, centred,
// never the reader's screen cut to the terminal; the screen once the terminal is large enough.
TEST(TerminalEndsTest, AStartBelow80x25ShowsTheNotice) {
  const struct { int columns, rows; } kSizes[] = {{80, 24}, {79, 25}, {100, 24}, {30, 10}};
  const VideoMemory video = Screen(0x1F, 0x70);
  for (const auto& size : kSizes) {
    const std::string where = std::to_string(size.columns) + " x " + std::to_string(size.rows);
    ModelledScreen s("xterm-256color", size.columns, size.rows);
    s.Present(video);
    EXPECT_TRUE(s.screen->tooSmall()) << where;
    const std::string notice = TerminalScreen::SizeNotice(size.columns);
    const int noticeRow = size.rows / 2;
    const int noticeColumn = (size.columns - static_cast<int>(notice.size())) / 2;
    for (int row = 0; row < size.rows; ++row) {
      for (int column = 0; column < size.columns; ++column) {
        const int at = column - noticeColumn;
        const bool inNotice = row == noticeRow && at >= 0 && at < static_cast<int>(notice.size());
        ASSERT_EQ(s.model.CharAt(row, column),
                  inNotice ? static_cast<uint32_t>(notice[static_cast<size_t>(at)]) : U' ')
            << where << ": row " << row + 1 << " column " << column + 1;
        ASSERT_EQ(s.model.RenditionAt(row, column).background, -1) << where;
      }
    }
    s.Resize(80, 25);
    s.Present(video);
    EXPECT_FALSE(s.screen->tooSmall()) << where;
    EXPECT_EQ(s.Differences(video), "") << where << ", then 80 x 25";
  }
}

// Entries whose clear is a full reset (ESC c): the reset takes the colours back to the
// terminal's own, so the erased screen does not hold the text window's background; it is set
// after the clear.
TEST(TerminalEndsTest, AClearThatResetsKeepsTheBackground) {
  const VideoMemory video = Screen(0x1F, 0x70);  // scheme 10: white on blue
  ModelledScreen s("hurd", 80);
  s.Present(video);
  EXPECT_EQ(s.Differences(video), "") << "first frame";
  s.Resize(100, 30);  // cleared again
  s.Present(video);
  EXPECT_EQ(s.Differences(video), "") << "after a resize";
  EXPECT_EQ(s.model.RenditionAt(12, 5).background, 4);
}

// Where the cursor cannot be hidden (no civis) it waits at the bottom left, where the hidden
// cursor is, not after the last cell written; where it can, it is hidden.
TEST(TerminalEndsTest, ACursorThatCannotBeHiddenWaitsAtTheBottomLeft) {
  for (const char* term : {"vt100", "xterm-mono", "ansi", "xterm-256color"}) {
    ModelledScreen s(term, 80);
    VideoMemory video = Screen(0x07, 0x70);
    s.Present(video, true, 10, 5);
    EXPECT_TRUE(s.model.cursorShown()) << term;
    EXPECT_EQ(s.model.cursor().row, 4) << term;
    EXPECT_EQ(s.model.cursor().col, 9) << term;
    video.Put(VideoMemory::IndexOf(8, 25), '3', 0x70);  // the line number changes
    s.Present(video, false);
    EXPECT_EQ(s.Differences(video), "") << term;
    const bool canHide = s.options.description->String("civis") != nullptr;
    if (canHide) {
      EXPECT_FALSE(s.model.cursorShown()) << term;
    } else {
      EXPECT_EQ(s.model.cursor().row, 24) << term;
      EXPECT_EQ(s.model.cursor().col, 0) << term;
    }
  }
}

// A frame whose write stalls (the terminal reads nothing for a while) and is interrupted by
// signals meanwhile (a stop asked from outside, whose handler ends the wait of the write) is
// written whole once the terminal reads again; the next frame, drawn on what the screen
// believes the terminal shows, is whole too.
TEST(TerminalEndsTest, ASignalDuringAStalledWriteLosesNothing) {
  constexpr int kRows = 255;  // a frame far larger than the terminal's buffer
  VideoMemory video(kRows);
  for (int i = 0; i < kRows * 80; ++i) {
    video.Put(i, static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 2 ? 0x1E : 0x4F));
  }
  ModelledScreen s("xterm-256color", 80, kRows);
  SignalWatch signals;
  s.Present(VideoMemory(kRows));
  s.terminal.Hold(true);
  std::atomic<bool> written = false;
  std::thread writer([&] {
    s.screen->Present(TerminalScreen::Frame{video, 1, 1, false, false});
    written = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool stalled = !written;
  // A stop request ends the wait of a write: the first returns what it wrote, a later one
  // (nothing more fits) fails with EINTR. A resize in between restarts the write.
  for (int i = 0; i < 6 && !written; ++i) {
    pthread_kill(writer.native_handle(), i % 2 == 0 ? SIGTSTP : SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stalled) << "the write never stalled";
  s.terminal.Hold(false);
  writer.join();
  EXPECT_TRUE(signals.TakeStopRequest());
  EXPECT_TRUE(signals.TakeResize());
  s.model.Feed(s.terminal.Take());
  EXPECT_EQ(s.Differences(video, kRows), "") << "the stalled frame";
  video.Put(VideoMemory::IndexOf(40, 12), '*', 0x70);
  s.Present(video);
  EXPECT_EQ(s.Differences(video, kRows), "") << "the next frame";
}

}  // namespace
}  // namespace reader
