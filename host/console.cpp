#include "host/console.h"

#include <algorithm>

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
  const int absCol = x1_ + col - 1;
  const int absRow = y1_ + row - 1;
  if (col < 1 || row < 1 || absCol > x2_ || absRow > y2_) return;
  cursorCol_ = absCol;
  cursorRow_ = absRow;
}

void Console::SetAbsoluteCursor(int col, int row) {
  cursorCol_ = std::clamp(col, 1, VideoMemory::kColumns);
  cursorRow_ = std::clamp(row, 1, video_.rows());
}

void Console::ScrollUp(int top, int bottom) {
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

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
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
  const int sig = backend_.PendingSignal();
  if (sig == 0) return;
  exitChain_.Run();
  throw ProgramEnd{128 + sig, false, sig};
}

static bool IsBreakKey(const KeyEvent& key) {
  return !key.extended && key.code == 3;
}

bool Console::KeyPressed() {
  CheckSignal();
  if (pendingScan_ || peeked_) return true;
  if (!backend_.KeyWaiting()) return false;
  // The key is taken from the host at once so that a waiting Ctrl-C is seen by the break check.
  peeked_ = backend_.TakeKey();
  CheckSignal();
  if (checkBreak && IsBreakKey(*peeked_)) {
    peeked_.reset();
    Break();
  }
  return true;
}

uint8_t Console::ReadKey() {
  CheckSignal();
  if (pendingScan_) {
    const uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  KeyEvent key;
  if (peeked_) {
    key = *peeked_;
    peeked_.reset();
  } else {
    key = backend_.TakeKey();
    CheckSignal();
  }
  if (checkBreak && IsBreakKey(key)) Break();
  if (key.extended) {
    pendingScan_ = key.code;
    return 0;
  }
  return key.code;
}

bool Console::WaitForOutput(int fd, int pauseMs) {
  constexpr uint8_t kEsc = 27;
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
        break;
    }
  }
}

void Console::WriteStdout(std::string_view text) {
  backend_.WriteStdout(text);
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
