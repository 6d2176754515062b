#pragma once

#include <vterm.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/terminal/cell_style.h"
#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"

namespace reader::test {

// A pseudo-terminal whose terminal side a screen draws on; a thread reads what arrives, so that
// a large frame never waits for the test.
class TappedTerminal {
 public:
  TappedTerminal(int columns, int rows);
  ~TappedTerminal();
  TappedTerminal(const TappedTerminal&) = delete;
  TappedTerminal& operator=(const TappedTerminal&) = delete;

  bool ok() const { return out_ != nullptr && in_ != nullptr; }
  // Options of a screen on this terminal, for the terminal type, with its probed description
  // and colours, in UTF-8.
  TerminalScreen::Options Options(const std::string& term, int rows) const;
  void Resize(int columns, int rows);
  // Everything the terminal received since the last call.
  std::string Take();
  // While held, nothing is read: the screen's writes stall once the terminal's buffer is full.
  void Hold(bool held) { held_ = held; }

 private:
  void Drain();

  int master_ = -1, slave_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> held_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
};

// An independent terminal (libvterm) with an alternate screen, taking UTF-8.
class TerminalModel {
 public:
  TerminalModel(int rows, int columns);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  VTermScreenCell At(int row, int column) const;  // 0-based
  uint32_t CharAt(int row, int column) const;     // a blank for an empty cell
  // A cell's colours (ANSI numbers, -1 for the terminal's own) and modes.
  Rendition RenditionAt(int row, int column) const;
  VTermPos cursor() const;
  bool cursorShown() const { return cursorShown_; }
  // Characters written straight into the bottom-right cell since the start: on a terminal whose
  // cursor wraps as soon as it passes the last column (am without xenl) each scrolled the
  // screen. A character pushed there by an insert is not one of them.
  int cornerWrites() const { return cornerWrites_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_ = {};
  bool cursorShown_ = true;
  // A second terminal, of the state alone, that reports where each character is written.
  VTerm* writes_;
  VTermStateCallbacks writeCallbacks_ = {};
  int rows_, columns_;
  int cornerWrites_ = 0;
};

// The first cell where the model differs from the first `rows` rows of the video memory as
// drawn at the depth (character, colours, attributes; a plain blank by its background alone),
// or empty. utf8: the glyphs were sent as Unicode; else box lines, shades and blocks show as
// the terminal's line-drawing characters or as their ASCII stand-ins, every other glyph beyond
// ASCII as its stand-in.
std::string CompareFrame(const TerminalModel& model, const VideoMemory& video, int rows,
                         ColourDepth depth, bool brightBackground, bool utf8 = true);

}  // namespace reader::test
