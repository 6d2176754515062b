#include "host/terminal/terminal_screen.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/cp437.h"
#include "host/terminal/crash_guard.h"

#include <curses.h>
// term.h defines capability names as macros; it comes last.
#include <term.h>

namespace reader {

namespace {

char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

constexpr const char* kUnusableTerminal = "cannot use this terminal type";

// Why ncurses found no terminal description: no file descriptor was left to read one (a low
// limit of open files), or terminfo does not know the terminal type.
std::string WhyNoTerminal(int outFd) {
  const int spare = fcntl(outFd, F_DUPFD_CLOEXEC, 0);
  if (spare < 0) {
    return std::string("cannot read the terminal description: ") + std::strerror(errno);
  }
  close(spare);
  return kUnusableTerminal;
}

// Throws unless the reader can draw on the terminal: terminfo knows its type, and it has cursor
// addressing and a clear-screen. Only the description is read (newterm would already send the
// terminal its start-up sequences and change its modes).
void RefuseUnusableTerminal(const std::string& term, int outFd) {
  int error = 0;
  if (setupterm(term.empty() ? nullptr : term.c_str(), outFd, &error) != OK) {
    throw std::runtime_error(WhyNoTerminal(outFd));
  }
  const bool usable = Capability("cup") != nullptr && Capability("clear") != nullptr;
  del_curterm(cur_term);
  if (!usable) throw std::runtime_error(kUnusableTerminal);
}

// ncurses' code for the key a terminfo string capability sends, or 0.
int KeyCodeOf(const char* capability) {
  const char* sequence = Capability(capability);
  if (sequence == nullptr) return 0;
  const int code = key_defined(sequence);
  return code > 0 ? code : 0;
}

// The cursor keys as a terminal sends them in normal cursor mode, which terminals and
// multiplexers also send where the entry names only the application-mode forms (a terminal that
// ignores keypad-transmit mode; tmux's Home and End under an xterm entry). Each is taken where
// the entry binds nothing to it or to a sequence it begins.
void AcceptNormalCursorKeys() {
  static constexpr struct {
    const char* sequence;
    int code;
  } kKeys[] = {
      {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
      {"\033[H", KEY_HOME}, {"\033[F", KEY_END},  {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},
  };
  for (const auto& key : kKeys) {
    if (key_defined(key.sequence) == 0) define_key(key.sequence, key.code);
  }
}

// The line-drawing letter (as terminfo's acsc names it) standing for a box-drawing code, and
// the ASCII character shown where the terminal has no such glyph; 0 for other codes.
struct LineDrawing {
  char letter = 0;
  char fallback = 0;
};

LineDrawing LineDrawingFor(uint8_t code) {
  switch (code) {
    case 0xB3:
    case 0xBA:
      return {'x', '|'};
    case 0xC4:
    case 0xCD:
      return {'q', '-'};
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return {'l', '+'};
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return {'k', '+'};
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return {'m', '+'};
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return {'j', '+'};
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return {'t', '+'};
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return {'u', '+'};
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return {'w', '+'};
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return {'v', '+'};
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return {'n', '+'};
    case 0xB0:
      return {'h', '#'};
    case 0xB1:
    case 0xB2:
      return {'a', ':'};
    case 0xDB:
      return {'0', '#'};
    default:
      return {};
  }
}

}  // namespace

TerminalScreen::TerminalScreen(Options options)
    : options_(std::move(options)), output_(fileno(options_.output)) {}

TerminalScreen::~TerminalScreen() {
  GiveBack();
  if (screen_ != nullptr) delscreen(screen_);
}

TerminalScreen::Probe TerminalScreen::ProbeTerminal(FILE* output, const std::string& term) {
  int error = 0;
  if (setupterm(term.empty() ? nullptr : term.c_str(), fileno(output), &error) != OK) return {};
  Probe probe;
  probe.usable = Capability("cup") != nullptr && Capability("clear") != nullptr;
  const int colours = tigetnum(const_cast<char*>("colors"));
  const bool canSetColours = Capability("setaf") != nullptr || Capability("setf") != nullptr;
  del_curterm(cur_term);
  const char* noColor = std::getenv("NO_COLOR");
  if ((noColor != nullptr && noColor[0] != '\0') || !canSetColours || colours < 8) return probe;
  probe.depth = colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  return probe;
}

int TerminalScreen::ProbeRows(int fd) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return 25;
  return std::clamp(static_cast<int>(size.ws_row), 25, 255);
}

int TerminalScreen::inputFd() const {
  return options_.input != nullptr ? fileno(options_.input) : -1;
}

void TerminalScreen::TakeOver() {
  if (active_) return;
  if (options_.input == nullptr) {
    throw std::runtime_error(
        "no terminal to read keys from (standard input is not a terminal and there is no "
        "controlling terminal)");
  }
  const int outFd = fileno(options_.output);
  termios modes = {};
  const bool haveModes = tcgetattr(outFd, &modes) == 0;
  if (screen_ == nullptr) {
    if (!options_.knownUsable) RefuseUnusableTerminal(options_.term, outFd);
    use_extended_names(TRUE);
    screen_ = newterm(options_.term.empty() ? nullptr : options_.term.c_str(), options_.output,
                      options_.input);
    if (screen_ == nullptr) throw std::runtime_error(WhyNoTerminal(outFd));
    set_term(screen_);
    raw();  // no signal keys, no flow control: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z arrive as keys
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    AcceptNormalCursorKeys();
    set_escdelay(50);
    // Output that is no terminal has no size of its own: the screen's size is taken.
    if (!isatty(outFd)) resizeterm(options_.rows, VideoMemory::kColumns);
    modifiedKeys_ = {KeyCodeOf("kPRV5"), KeyCodeOf("kNXT5"), KeyCodeOf("kHOM5"),
                     KeyCodeOf("kEND5"), KeyCodeOf("kLFT5"), KeyCodeOf("kRIT5"),
                     KeyCodeOf("kpADD"), KeyCodeOf("kpSUB"), KeyCodeOf("kpMUL"),
                     KeyCodeOf("kpDIV"), KeyCodeOf("kpDOT"), KeyCodeOf("kpZRO")};
    PrepareGlyphs();
  } else {
    // Back after a suspend: ncurses' refresh puts the terminal into the program's modes again.
    set_term(screen_);
    doupdate();
    clear_ = true;
  }
  // ncurses draws nothing: its window stays untouched, so that reading a key refreshes nothing.
  untouchwin(stdscr);
  output_.Start(options_.rows, VideoMemory::kColumns);
  if (haveModes) {
    // The whole screen as the scroll region first: setting it moves the cursor home.
    std::string reset;
    if (const char* region = Capability("csr")) reset += tiparm(region, 0, LINES - 1);
    for (const char* name : {"rmcup", "cnorm", "sgr0", "op", "rmkx"}) {
      if (const char* value = Capability(name)) reset += value;
    }
    CrashGuard::Arm(outFd, modes, reset);
  }
  active_ = true;
  repaint_ = true;
  UpdateSize();
}

void TerminalScreen::GiveBack(Handover handover) {
  if (!active_) return;
  const bool keepsScreen = Capability("rmcup") == nullptr;
  // The shell's prompt and "^C" go to the start of the bottom row: cleared first where the
  // terminal keeps the program's screen, unless the program ended in order (its screen cleared).
  output_.Finish(keepsScreen && handover == Handover::kOnClearedBottomRow);
  endwin();  // leaves the cursor at the start of the bottom row
  if (keepsScreen && handover == Handover::kAtProgramCursor) {
    mvcur(LINES - 1, 0, cursorRow_, cursorColumn_);
  }
  active_ = false;
  CrashGuard::Disarm();
}

void TerminalScreen::PrepareGlyphs() {
  // acsc pairs each line-drawing letter with the character the terminal shows it with.
  const char* const pairs = Capability("acsc");
  const bool canDrawLines = Capability("smacs") != nullptr;
  for (int code = 0; code < 256; ++code) {
    Glyph& glyph = glyphs_[code];
    glyph = {};
    if (code == 0 || code == 255) continue;  // blanks
    if (options_.utf8) {
      const uint32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
      auto* t = reinterpret_cast<unsigned char*>(glyph.text);
      if (u < 0x80) {
        t[0] = static_cast<unsigned char>(u);
        glyph.length = 1;
      } else if (u < 0x800) {
        t[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        t[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        glyph.length = 2;
      } else {
        t[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
        t[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        t[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        glyph.length = 3;
      }
    } else if (code >= 32 && code < 127) {
      glyph.text[0] = static_cast<char>(code);
    } else if (const LineDrawing line = LineDrawingFor(static_cast<uint8_t>(code)); line.letter) {
      const char* at = nullptr;
      for (const char* p = pairs; p != nullptr && p[0] != '\0' && p[1] != '\0'; p += 2) {
        if (p[0] == line.letter) at = p;
      }
      glyph.lineDrawing = at != nullptr && canDrawLines;
      glyph.text[0] = glyph.lineDrawing ? at[1] : line.fallback;
    } else {
      glyph.text[0] = '?';
    }
    glyph.space = glyph.length == 1 && glyph.text[0] == ' ';
  }
}

const TerminalScreen::Look& TerminalScreen::LookOf(uint8_t attr, bool brightBackground) {
  if (brightBackground != looksBright_) {
    std::fill(std::begin(lookKnown_), std::end(lookKnown_), false);
    looksBright_ = brightBackground;
  }
  Look& look = looks_[attr];
  if (lookKnown_[attr]) return look;
  const CellStyle style = StyleOf(attr, options_.depth, brightBackground);
  look.pen = static_cast<uint16_t>(2 * attr);
  Pen& pen = pens_[look.pen];
  pen = Pen{static_cast<const Rendition&>(style), false};
  pens_[look.pen + 1] = pen;
  pens_[look.pen + 1].altCharset = true;
  look.blank = style.blank;
  lookKnown_[attr] = true;
  return look;
}

void TerminalScreen::UpdateSize() {
  tooSmall_ = LINES < options_.rows || COLS < VideoMemory::kColumns;
}

void TerminalScreen::DrawNotice() {
  const std::string text = "Please make the window at least 80 x " + std::to_string(options_.rows);
  const int width = std::min(static_cast<int>(text.size()), COLS);
  output_.DrawNotice(LINES / 2, std::max(0, (COLS - width) / 2),
                     std::string_view(text).substr(0, static_cast<size_t>(width)));
}

void TerminalScreen::Present(const Frame& frame) {
  if (!active_) return;
  if (clear_) {
    output_.Forget();
    clear_ = false;
  }
  if (tooSmall_) {
    if (repaint_) DrawNotice();
    repaint_ = false;
    cells_.clear();
    return;
  }
  const int rows = std::min(frame.video.rows(), options_.rows);
  const size_t cellCount = static_cast<size_t>(rows) * VideoMemory::kColumns;
  if (frame.brightBackground != looksBright_) repaint_ = true;
  if (repaint_ || cells_.size() != cellCount || frame.video.generation() != shownGeneration_) {
    cells_.resize(cellCount);
    for (size_t i = 0; i < cellCount; ++i) {
      const uint8_t attr = frame.video.AttrAt(static_cast<int>(i));
      const uint8_t ch = frame.video.CharAt(static_cast<int>(i));
      const Look& look = LookOf(attr, frame.brightBackground);
      const Glyph& glyph = look.blank ? glyphs_[0] : glyphs_[ch];
      DrawnCell& cell = cells_[i];
      std::memcpy(cell.text, glyph.text, sizeof cell.text);
      cell.length = glyph.length;
      cell.pen = static_cast<uint16_t>(look.pen + (glyph.lineDrawing ? 1 : 0));
      // A blank reads as its background alone (an erase draws it) unless it is underlined or
      // reversed; other cells by their character and attribute.
      const Pen& pen = pens_[look.pen];
      cell.key = glyph.space && !pen.underline && !pen.reverse
                     ? TerminalOutput::BlankKey(pen.background)
                     : (static_cast<uint32_t>(frame.brightBackground) << 16 |
                        static_cast<uint32_t>(attr) << 8 | ch);
    }
    shownGeneration_ = frame.video.generation();
  }
  repaint_ = false;
  cursorRow_ = std::clamp(frame.cursorRow - 1, 0, rows - 1);
  cursorColumn_ = std::clamp(frame.cursorColumn - 1, 0, VideoMemory::kColumns - 1);
  output_.Draw(cells_, pens_, cursorRow_, cursorColumn_, frame.cursorVisible);
}

bool TerminalScreen::ReadNow(InputEvent& event) {
  if (!active_) return false;
  wtimeout(stdscr, 0);
  // Byte by byte: the key reader joins UTF-8 itself, so that a broken sequence costs only its
  // own bytes.
  const int result = wgetch(stdscr);
  if (result == ERR) return false;
  event.functionKey = result >= KEY_MIN;
  event.code = static_cast<uint32_t>(result);
  return true;
}

void TerminalScreen::OnResize() {
  untouchwin(stdscr);
  UpdateSize();
  repaint_ = true;
  clear_ = true;
}

void TerminalScreen::Suspend() {
  if (!active_) return;
  GiveBack();
  struct sigaction stop = {}, previous = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previous);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &previous, nullptr);
  TakeOver();
  // The window may have changed its size while the program was stopped.
  winsize size = {};
  if (ioctl(fileno(options_.output), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  OnResize();
}

void TerminalScreen::Bell() {
  if (active_) beep();
}

}  // namespace reader
