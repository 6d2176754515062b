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

constexpr uint32_t kUnknownCell = 0xFFFFFFFFu;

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

// The terminal's line-drawing character standing for a box-drawing code, or 0.
chtype LineDrawingFor(uint8_t code) {
  switch (code) {
    case 0xB3:
    case 0xBA:
      return ACS_VLINE;
    case 0xC4:
    case 0xCD:
      return ACS_HLINE;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return ACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return ACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return ACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return ACS_LRCORNER;
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return ACS_LTEE;
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return ACS_RTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return ACS_TTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return ACS_BTEE;
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return ACS_PLUS;
    case 0xB0:
      return ACS_BOARD;
    case 0xB1:
    case 0xB2:
      return ACS_CKBOARD;
    case 0xDB:
      return ACS_BLOCK;
    default:
      return 0;
  }
}

}  // namespace

TerminalScreen::TerminalScreen(Options options) : options_(std::move(options)) {}

TerminalScreen::~TerminalScreen() {
  GiveBack();
  if (screen_ != nullptr) delscreen(screen_);
}

ColourDepth TerminalScreen::ProbeColourDepth(FILE* output, const std::string& term) {
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor != nullptr && noColor[0] != '\0') return ColourDepth::kMonochrome;
  int error = 0;
  if (setupterm(term.empty() ? nullptr : term.c_str(), fileno(output), &error) != OK) {
    return ColourDepth::kMonochrome;
  }
  const int colours = tigetnum(const_cast<char*>("colors"));
  const bool canSetColours = Capability("setaf") != nullptr || Capability("setf") != nullptr;
  del_curterm(cur_term);
  if (!canSetColours || colours < 8) return ColourDepth::kMonochrome;
  return colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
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
    RefuseUnusableTerminal(options_.term, outFd);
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
    idlok(stdscr, TRUE);  // lets a refresh scroll lines instead of repainting them
    idcok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    set_escdelay(50);
    typeahead(-1);  // every refresh finishes, even with keys waiting
    if (options_.depth != ColourDepth::kMonochrome) start_color();
    // Output that is no terminal has no size of its own: the screen's size is taken.
    if (!isatty(outFd)) resizeterm(options_.rows, VideoMemory::kColumns);
    modifiedKeys_ = {KeyCodeOf("kPRV5"), KeyCodeOf("kNXT5"), KeyCodeOf("kHOM5"),
                     KeyCodeOf("kEND5"), KeyCodeOf("kLFT5"), KeyCodeOf("kRIT5"),
                     KeyCodeOf("kpADD"), KeyCodeOf("kpSUB"), KeyCodeOf("kpMUL"),
                     KeyCodeOf("kpDIV"), KeyCodeOf("kpDOT"), KeyCodeOf("kpZRO")};
    PrepareGlyphs();
  } else {
    // Back after a suspend: the next refresh puts the terminal into the program's modes again.
    set_term(screen_);
    clear_ = true;
  }
  if (haveModes) {
    std::string reset;
    for (const char* name : {"rmcup", "cnorm", "sgr0", "op", "rmkx"}) {
      if (const char* value = Capability(name)) reset += value;
    }
    CrashGuard::Arm(outFd, modes, reset);
  }
  active_ = true;
  repaint_ = true;
  cursorShown_ = -1;
  UpdateSize();
}

void TerminalScreen::GiveBack(Handover handover) {
  if (!active_) return;
  const bool keepsScreen = Capability("rmcup") == nullptr;
  int cursorRow = 0, cursorColumn = 0;
  getyx(stdscr, cursorRow, cursorColumn);
  if (keepsScreen && handover == Handover::kOnClearedBottomRow) {
    wmove(stdscr, LINES - 1, 0);
    wclrtoeol(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
  }
  endwin();  // leaves the cursor at the start of the bottom row
  if (keepsScreen && handover == Handover::kAtProgramCursor) {
    mvcur(LINES - 1, 0, cursorRow, cursorColumn);
  }
  active_ = false;
  CrashGuard::Disarm();
}

void TerminalScreen::PrepareGlyphs() {
  for (int code = 0; code < 256; ++code) {
    Glyph& glyph = glyphs_[code];
    glyph = {};
    if (code == 0 || code == 255) continue;  // blanks
    if (options_.utf8) {
      glyph.ch = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(code)));
    } else if (code >= 32 && code < 127) {
      glyph.ch = static_cast<wchar_t>(code);
    } else if (const chtype line = LineDrawingFor(static_cast<uint8_t>(code))) {
      glyph.ch = static_cast<wchar_t>(line & A_CHARTEXT);
      glyph.attrs = static_cast<unsigned int>(line & A_ATTRIBUTES);
    } else {
      glyph.ch = L'?';
    }
  }
}

short TerminalScreen::PairFor(int foreground, int background) {
  // Pair 0 is light grey on black (no default colours are asked for), and it is what a refresh
  // leaves the terminal in: cells of that colour then need no colour switch at all.
  if (foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
  short& pair = pairs_[foreground * 16 + background];
  if (pair == 0 && nextPair_ < COLOR_PAIRS && nextPair_ < 32767) {
    init_pair(nextPair_, static_cast<short>(foreground), static_cast<short>(background));
    pair = nextPair_++;
  }
  return pair;
}

const TerminalScreen::Look& TerminalScreen::LookOf(uint8_t attr, bool brightBackground) {
  if (brightBackground != looksBright_) {
    std::fill(std::begin(lookKnown_), std::end(lookKnown_), false);
    looksBright_ = brightBackground;
  }
  Look& look = looks_[attr];
  if (lookKnown_[attr]) return look;
  const CellStyle style = StyleOf(attr, options_.depth, brightBackground);
  look.attrs = 0;
  if (style.bold) look.attrs |= A_BOLD;
  if (style.underline) look.attrs |= A_UNDERLINE;
  if (style.reverse) look.attrs |= A_REVERSE;
  if (style.blink) look.attrs |= A_BLINK;
  look.blank = style.blank;
  look.pair = style.foreground < 0 ? 0 : PairFor(style.foreground, style.background);
  lookKnown_[attr] = true;
  return look;
}

void TerminalScreen::ShowCursor(int visible) {
  if (visible == cursorShown_) return;
  curs_set(visible);
  cursorShown_ = visible;
  // A hidden cursor stays where a refresh ends instead of being moved there for nothing.
  leaveok(stdscr, visible == 0 ? TRUE : FALSE);
}

void TerminalScreen::UpdateSize() {
  tooSmall_ = LINES < options_.rows || COLS < VideoMemory::kColumns;
}

void TerminalScreen::DrawNotice() {
  werase(stdscr);
  const std::string text = "Please make the window at least 80 x " + std::to_string(options_.rows);
  const int width = std::min(static_cast<int>(text.size()), COLS);
  mvwaddnstr(stdscr, LINES / 2, std::max(0, (COLS - width) / 2), text.c_str(), width);
}

void TerminalScreen::Present(const Frame& frame) {
  if (!active_) return;
  if (clear_) {
    clearok(curscr, TRUE);
    clear_ = false;
  }
  if (tooSmall_) {
    if (repaint_) DrawNotice();
    ShowCursor(0);
    repaint_ = false;
    shown_.clear();
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  const int rows = std::min(frame.video.rows(), options_.rows);
  const size_t cellCount = static_cast<size_t>(rows) * VideoMemory::kColumns;
  if (frame.brightBackground != looksBright_) repaint_ = true;
  if (repaint_ || shown_.size() != cellCount) {
    werase(stdscr);
    shown_.assign(cellCount, kUnknownCell);
  }
  if (repaint_ || frame.video.generation() != shownGeneration_) {
    cchar_t line[VideoMemory::kColumns];
    for (int row = 0; row < rows; ++row) {
      const int first = row * VideoMemory::kColumns;
      bool changed = false;
      for (int col = 0; col < VideoMemory::kColumns; ++col) {
        const uint32_t cell = static_cast<uint32_t>(frame.video.AttrAt(first + col) << 8) |
                              frame.video.CharAt(first + col);
        if (shown_[first + col] != cell) {
          shown_[first + col] = cell;
          changed = true;
        }
      }
      if (!changed) continue;
      for (int col = 0; col < VideoMemory::kColumns; ++col) {
        const Look& look = LookOf(frame.video.AttrAt(first + col), frame.brightBackground);
        const Glyph& glyph = glyphs_[frame.video.CharAt(first + col)];
        wchar_t text[2] = {look.blank ? L' ' : glyph.ch, L'\0'};
        const attr_t attrs = look.attrs | (look.blank ? 0 : glyph.attrs);
        setcchar(&line[col], text, attrs, look.pair, nullptr);
      }
      mvwadd_wchnstr(stdscr, row, 0, line, VideoMemory::kColumns);
    }
    shownGeneration_ = frame.video.generation();
  }
  repaint_ = false;
  const int cursor = frame.cursorVisible ? 1 : 0;
  ShowCursor(cursor);
  wmove(stdscr, std::clamp(frame.cursorRow - 1, 0, rows - 1),
        std::clamp(frame.cursorColumn - 1, 0, VideoMemory::kColumns - 1));
  wnoutrefresh(stdscr);
  doupdate();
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
