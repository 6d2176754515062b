#pragma once

#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_backend.h"
#include "host/terminal/cell_style.h"
#include "host/terminal/key_input_source.h"
#include "host/terminal/key_sequences.h"
#include "host/terminal/terminal_description.h"
#include "host/terminal/terminal_key_bytes.h"
#include "host/terminal/terminal_mouse.h"
#include "host/terminal/terminal_output.h"
#include "host/video_memory.h"

namespace reader {

// The video memory shown on a terminal, on its terminfo description alone. Nothing is sent to
// the terminal until TakeOver (the program's first screen): then the terminal goes into raw mode
// (termios) on its alternate screen with keypad transmit on. The cells are drawn by
// TerminalOutput, each frame in one write with only what changed and with line scrolling where
// rows moved. Keys are read as raw bytes: a sequence that the entry names for a key (the longest
// one that matches, awaited for the escape delay) becomes that key's code, control sequences and
// strings that are no key are dropped (TerminalKeyBytes), any other byte is delivered as it is.
class TerminalScreen : public KeyInputSource {
 public:
  struct Options {
    FILE* input = stdin;  // null: no terminal to read keys from (TakeOver refuses)
    FILE* output = stdout;
    std::string term;  // terminal type; empty: $TERM
    ColourDepth depth = ColourDepth::kSixteen;
    bool utf8 = true;  // the locale is UTF-8: glyphs as Unicode, else box drawing as line set
    int rows = 25;     // the screen's rows
    // The description of `term` as ProbeTerminal read it; null: TakeOver reads it.
    std::shared_ptr<const TerminalDescription> description;
    std::string instead;  // the entry that description is, where `term` has none (Probe)
  };

  // What one refresh shows: the cells and the cursor (1-based, absolute).
  struct Frame {
    const VideoMemory& video;
    int cursorColumn = 1;
    int cursorRow = 1;
    bool cursorVisible = true;
    bool brightBackground = false;
  };

  using InputEvent = reader::InputEvent;

  explicit TerminalScreen(Options options);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // What the description of a terminal tells (read once, without touching the terminal): the
  // colours it shows, monochrome when NO_COLOR is set and not empty or the terminal has no
  // colours, else eight or sixteen; and the description itself, for TakeOver to use (null when
  // it could not be read: TakeOver then tells why).
  // Where the system has no entry for the type and its name begins as a known family's does
  // (xterm-, kitty, foot, alacritty, wezterm, ghostty, st-, tmux, screen), the description is
  // the family's common entry (xterm-256color, tmux-256color, screen-256color), named in
  // `instead`.
  struct Probe {
    ColourDepth depth = ColourDepth::kMonochrome;
    std::shared_ptr<const TerminalDescription> description;
    std::string instead;
  };
  static Probe ProbeTerminal(FILE* output, const std::string& term);
  // The screen's rows for a terminal: its height, 25..255; 25 when fd is no terminal.
  static int ProbeRows(int fd);
  // The size notice for a terminal `columns` wide: as much of it as fits, always with the size.
  static std::string SizeNotice(int columns);

  bool active() const { return active_; }
  // Takes the terminal over (raw mode, alternate screen, keypad). Throws std::runtime_error,
  // having sent nothing to the terminal, when its type is unknown (and of no known family) or
  // lacks cursor addressing or a clear-screen, or when its description cannot be read, or when
  // there is no key input; the message names the type and the remedy.
  void TakeOver();
  // For standard error once the terminal is given back: which entry was used in place of the
  // type's own (a family's common one); empty when none was.
  std::string Note() const;
  // Where the shell goes on after the terminal is given back. A terminal without an alternate
  // screen keeps the program's last screen: after an orderly end (whose screen the program has
  // cleared) the cursor stays where the program put it; after any other end the bottom row is
  // cleared and the cursor is at its start, so that what follows ("^C", the shell's prompt)
  // does not land on the program's bottom bar.
  enum class Handover { kAtProgramCursor, kOnClearedBottomRow };

  // Gives the terminal back as it was found (normal mode, main screen, cursor, colours).
  void GiveBack(Handover handover = Handover::kOnClearedBottomRow);

  void Present(const Frame& frame);
  // True while the terminal is smaller than 80 x 25: a notice is shown instead of the screen.
  bool tooSmall() const { return tooSmall_; }
  // The rows the program's screen is to have: the terminal's height, 25..255, kept from the
  // last size that was large enough while the terminal is too small.
  int rows() const { return rows_; }

  // The next input event if one is there, without waiting (an escape sequence is awaited for
  // the escape delay): a key the entry names (terminal_key.h), a mouse report (its event only
  // while the program wants the mouse), one byte of a character, or bytes dropped.
  bool ReadNow(InputEvent& event) override;
  int inputFd() const;
  bool utf8() const { return options_.utf8; }

  // From now on mouse reports are wanted: tracking is on while the terminal is held.
  void WantMouse();

  // After a resize: the size is read again and the next Present repaints everything.
  void OnResize();
  // Ctrl-Z: gives the terminal back, stops the process, takes the terminal again on return.
  void Suspend();
  void Bell();

 private:
  // How a code page 437 character is shown; its text (UTF-8, or the terminal's line-drawing
  // character) is in glyphTexts_.
  struct Glyph {
    bool lineDrawing = false;
    bool space = true;
  };
  struct Look {
    uint16_t pen = 0;  // in pens_; the pen of line-drawing characters follows it
    bool blank = false;
  };

  void Prepare();
  void PrepareGlyphs();
  const Look& LookOf(uint8_t attr, bool brightBackground);
  void DrawNotice();
  void UpdateSize();
  std::string String(const char* name) const;  // without padding
  // The descriptor whose modes are the terminal's: the output's, or the input's where the output
  // is no terminal.
  int TerminalFd() const;
  std::string ModesOff(bool mouse) const;  // the terminal's own modes back
  std::string CrashReset() const;
  // Waits up to timeoutMs for key input and reads what is there; false when none came.
  bool ReadMore(int timeoutMs);

  Options options_;
  std::shared_ptr<const TerminalDescription> description_;
  std::string instead_;  // the entry description_ is, in place of the type's own
  KeySequences keys_;
  std::optional<TerminalMouse> mouse_;
  bool mouseWanted_ = false;
  bool mouseOn_ = false;
  TerminalKeyBytes bytes_;  // key input read and not yet delivered
  termios savedModes_ = {};
  bool haveModes_ = false;
  int lines_ = 24, columns_ = 80;  // the terminal's size
  int rows_ = 25;                  // the program's screen's rows
  int resetLines_ = 0;             // the height the crash guard's reset was made for
  bool active_ = false;
  bool tooSmall_ = false;
  bool repaint_ = true;  // draw every cell again
  bool clear_ = false;   // and clear the terminal first (after a resize or a suspend)
  Glyph glyphs_[256];
  GlyphText glyphTexts_[256];
  Look looks_[256];
  bool lookKnown_[256] = {};
  bool looksBright_ = false;
  Pen pens_[512];  // two for each attribute: text, line drawing
  TerminalOutput output_;
  int cursorRow_ = 0, cursorColumn_ = 0;  // where the last frame left the cursor (0-based)
  std::vector<DrawnCell> cells_;          // the frame as last built from the video memory
  uint64_t shownGeneration_ = ~0ull;
};

}  // namespace reader
