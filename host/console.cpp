/*
 * Writes text at a cursor inside a window of the video memory and turns the backend's events into
 * key tests and reads. Window edges and cursor are absolute 1-based screen positions. Input passes
 * through two single slots: peeked_ keeps an event that a test took until a read wants it, and
 * pendingScan_ keeps the second half of an extended key. Key tests and reads look for a signal
 * first, then for a change of size. An end of the program runs the exit chain and then throws
 * ProgramEnd, which callers must let through.
 */
#include "host/console.h"

#include <algorithm>

#include "host/key_codes.h"
#include "host/program_end.h"

namespace reader {

Console::Console(VideoMemory& video, ConsoleBackend& backend, ExitChain& exitChain)
    : video_(video), backend_(backend), exitChain_(exitChain) {
  y2_ = video_.rows();
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  // A window that does not fit the screen, or is turned inside out, is ignored.
  if (x1 < 1 || y1 < 1 || x2 > VideoMemory::kColumns || y2 > video_.rows() || x1 > x2 || y1 > y2) {
    return;
  }
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  cursorCol_ = x1_;
  cursorRow_ = y1_;
}

void Console::ResetWindow() {
  SetWindow(1, 1, VideoMemory::kColumns, video_.rows());
}

void Console::GotoXY(int col, int row) {
  // The 1 is taken off because both positions count from 1: in a window whose left edge is 10,
  // column 3 is screen column 12.
  const int absCol = x1_ + col - 1;
  const int absRow = y1_ + row - 1;
  if (col < 1 || row < 1 || absCol > x2_ || absRow > y2_) return;
  cursorCol_ = absCol;
  cursorRow_ = absRow;
}

// Clamps to the screen and not to the window, so the cursor may land outside the window.
void Console::SetAbsoluteCursor(int col, int row) {
  cursorCol_ = std::clamp(col, 1, VideoMemory::kColumns);
  cursorRow_ = std::clamp(row, 1, video_.rows());
}

void Console::ScrollUp(int top, int bottom) {
  // Goes from the top down so that each row is read before it is overwritten; with top equal to
  // bottom only the blanking below is done.
  for (int row = top; row < bottom; ++row) {
    for (int col = x1_; col <= x2_; ++col) {
      const int from = VideoMemory::IndexOf(col, row + 1);
      video_.Put(VideoMemory::IndexOf(col, row), video_.CharAt(from), video_.AttrAt(from));
    }
  }
  for (int col = x1_; col <= x2_; ++col) {
    video_.Put(VideoMemory::IndexOf(col, bottom), ' ', consoleAttr);
  }
}

void Console::PutAtCursor(uint8_t ch) {
  video_.Put(VideoMemory::IndexOf(cursorCol_, cursorRow_), ch, consoleAttr);
}

void Console::Write(std::string_view text) {
  for (char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    bool lineFeed = false;
    switch (ch) {
      case '\r':
        cursorCol_ = x1_;
        break;
      case '\n':
        lineFeed = true;
        break;
      case '\b':
        if (cursorCol_ > x1_) --cursorCol_;
        break;
      case '\a':
        backend_.Bell();
        break;
      default:
        PutAtCursor(ch);
        // The wrap comes at once and not with the next character, so a character in the window's
        // bottom right cell scrolls the window.
        if (++cursorCol_ > x2_) {
          cursorCol_ = x1_;
          lineFeed = true;
        }
        break;
    }
    if (lineFeed) {
      if (cursorRow_ < y2_) {
        ++cursorRow_;
      } else {
        ScrollUp(y1_, y2_);
      }
    }
  }
}

void Console::ClrScr() {
  for (int row = y1_; row <= y2_; ++row) {
    for (int col = x1_; col <= x2_; ++col) {
      video_.Put(VideoMemory::IndexOf(col, row), ' ', consoleAttr);
    }
  }
  cursorCol_ = x1_;
  cursorRow_ = y1_;
}

void Console::ClrEol() {
  for (int col = cursorCol_; col <= x2_; ++col) {
    video_.Put(VideoMemory::IndexOf(col, cursorRow_), ' ', consoleAttr);
  }
}

void Console::InsLine() {
  // Goes from the bottom up, the reverse of ScrollUp; from the top down the cursor row would be
  // repeated in the rows below it.
  for (int row = y2_; row > cursorRow_; --row) {
    for (int col = x1_; col <= x2_; ++col) {
      const int from = VideoMemory::IndexOf(col, row - 1);
      video_.Put(VideoMemory::IndexOf(col, row), video_.CharAt(from), video_.AttrAt(from));
    }
  }
  for (int col = x1_; col <= x2_; ++col) {
    video_.Put(VideoMemory::IndexOf(col, cursorRow_), ' ', consoleAttr);
  }
}

void Console::DelLine() {
  ScrollUp(cursorRow_, y2_);
}

void Console::Delay(int ms) {
  if (ms > 0) backend_.Sleep(ms);
}

void Console::CheckSignal() {
  // A backend may report a signal only once, so one that EndRequested took is looked at first.
  // Signal 15 gives exit code 143.
  const int sig = seenSignal_ != 0 ? seenSignal_ : backend_.PendingSignal();
  if (sig == 0) return;
  exitChain_.Run();
  throw ProgramEnd{128 + sig, false, sig};
}

static bool IsBreakKey(const KeyEvent& key) {
  return !key.extended && key.code == 3;
}

// The key of a wait that a signal or a change of size ended.
static bool IsNullKey(const KeyEvent& key) {
  return !key.mouse && !key.extended && key.code == 0;
}

void Console::SetResizeHandler(std::function<void(int rows)> handler) {
  resizeHandler_ = std::move(handler);
}

void Console::Resize(int rows) {
  video_.Resize(rows);
  ResetWindow();
  cursorRow_ = std::min(cursorRow_, rows);
}

bool Console::ApplyResize() {
  const int rows = backend_.TakeResize();
  if (rows <= 0) return false;
  if (resizeHandler_) resizeHandler_(rows);
  // Covers a missing handler and one that did not call Resize itself.
  if (video_.rows() != rows) Resize(rows);
  return true;
}

bool Console::KeyPressed() {
  return KeyPressed(false);
}

bool Console::KeyPressedDuringRun() {
  return KeyPressed(true);
}

bool Console::KeyPressed(bool duringRun) {
  CheckSignal();
  ApplyResize();
  if (pendingScan_) return true;
  // The key is taken from the host at once so that a waiting Ctrl-C is seen by the break check.
  // A mouse event that waits is dropped: the runs that test the keyboard look for keys only.
  if (peeked_ && peeked_->mouse) peeked_.reset();
  while (!peeked_) {
    if (!(duringRun ? backend_.KeyWaitingDuringRun() : backend_.KeyWaiting())) {
      // The size may have changed during this look at the keys; if so they are looked at again
      // before false is given.
      if (ApplyResize()) continue;
      return false;
    }
    peeked_ = backend_.TakeKey();
    CheckSignal();
    // A null key is dropped only when a change of size explains it; otherwise it stays and counts
    // as a key.
    if (peeked_->mouse || (IsNullKey(*peeked_) && ApplyResize())) peeked_.reset();
  }
  if (checkBreak && IsBreakKey(*peeked_)) {
    // Emptied first, so that an exit step that tests the keyboard does not meet the same Ctrl-C
    // again.
    peeked_.reset();
    Break();
  }
  return true;
}

bool Console::EndRequested() {
  if (seenSignal_ == 0) seenSignal_ = backend_.PendingSignal();
  // The host is asked only while nothing is held, because peeked_ has room for one event.
  if (seenSignal_ == 0 && !pendingScan_ && !peeked_ && backend_.KeyWaiting()) {
    peeked_ = backend_.TakeKey();
    seenSignal_ = backend_.PendingSignal();
    // The null key of a change of size: the size is taken at the next key read or test.
    if (IsNullKey(*peeked_)) peeked_.reset();
  }
  return seenSignal_ != 0 || (checkBreak && peeked_ && IsBreakKey(*peeked_));
}

uint8_t Console::ReadKey() {
  uint8_t code = 0;
  while (ReadKeyOrMouse(code)) {
  }
  return code;
}

std::optional<MouseEvent> Console::ReadKeyOrMouse(uint8_t& code) {
  CheckSignal();
  ApplyResize();
  if (pendingScan_) {
    code = *pendingScan_;
    pendingScan_.reset();
    return std::nullopt;
  }
  KeyEvent key;
  if (peeked_) {
    key = *peeked_;
    peeked_.reset();
  } else {
    // A change of size ends the wait with a null key: the screen is laid out again and the
    // wait goes on.
    do {
      key = backend_.TakeKey();
      CheckSignal();
    } while (ApplyResize() && IsNullKey(key));
  }
  code = 0;
  if (key.mouse) return key.mouse;
  if (checkBreak && IsBreakKey(key)) Break();
  keypadCharacter_ = key.keypadCharacter;
  if (key.extended) {
    // An extended key takes two calls: for scan code 72 this one gives 0 and the next gives 72,
    // without asking the backend for a key.
    pendingScan_ = key.code;
    return std::nullopt;
  }
  code = key.code;
  return std::nullopt;
}

bool Console::WaitForOutput(int fd, int pauseMs) {
  for (;;) {
    CheckSignal();
    if (peeked_) {
      if (!peeked_->extended && peeked_->code == kEsc) return false;
      peeked_.reset();
    }
    switch (backend_.WaitForOutput(fd, pauseMs)) {
      case ConsoleBackend::OutputWaitEnd::kReady:
      case ConsoleBackend::OutputWaitEnd::kTimeout:
        return true;
      case ConsoleBackend::OutputWaitEnd::kKey:
        KeyPressed();  // takes the key, with the break check
        break;
      case ConsoleBackend::OutputWaitEnd::kSignal:
        // Leads back to CheckSignal, where the signal ends the program.
        break;
    }
  }
}

void Console::WriteStdout(std::string_view text) {
  backend_.WriteStdout(text);
}

void Console::WriteStderr(std::string_view text) {
  backend_.WriteStderr(text);
}

void Console::Halt(int exitCode) {
  exitChain_.Run();
  throw ProgramEnd{exitCode, false, 0};
}

void Console::Break() {
  exitChain_.Run();
  throw ProgramEnd{255, true, 0};
}

}  // namespace reader
