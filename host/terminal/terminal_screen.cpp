#include "host/terminal/terminal_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/cp437.h"
#include "host/terminal/crash_guard.h"
#include "host/terminal/terminfo_keys.h"

namespace reader {

namespace {

constexpr const char* kUnusableTerminal = "cannot use this terminal type";

// The reader draws only where the terminal has cursor addressing and a clear-screen.
bool Usable(const TerminalDescription& description) {
  return description.String("cup") != nullptr && description.String("clear") != nullptr;
}

// The program's modes: raw input (no signal keys, no flow control: Ctrl-C, Ctrl-S, Ctrl-Q,
// Ctrl-Z arrive as keys), no echo, no CR/NL mapping either way, no flush on a signal key.
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | IEXTEN | ECHO);
  modes.c_lflag |= NOFLSH;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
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
}

TerminalScreen::Probe TerminalScreen::ProbeTerminal(FILE* output, const std::string& term) {
  Probe probe;
  try {
    probe.description = TerminalDescription::Load(term, fileno(output));
  } catch (const std::runtime_error&) {
    return probe;  // TakeOver tells why
  }
  const TerminalDescription& description = *probe.description;
  const int colours = description.Number("colors");
  const bool canSetColours =
      description.String("setaf") != nullptr || description.String("setf") != nullptr;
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

std::string TerminalScreen::String(const char* name) const {
  const char* value = description_->String(name);
  return value != nullptr ? value : "";
}

void TerminalScreen::Prepare() {
  description_ = options_.description;
  if (!description_)
    description_ = TerminalDescription::Load(options_.term, fileno(options_.output));
  if (!Usable(*description_)) {
    description_.reset();
    throw std::runtime_error(kUnusableTerminal);
  }
  mouse_.emplace(TerminalMouse::For(*description_));
  keys_ = KeySequencesOf(*description_, *mouse_);
  bytes_.SetEscapeDelay(TerminalKeyBytes::EscapeDelayFrom(std::getenv("ESCDELAY")));
  PrepareGlyphs();
}

void TerminalScreen::TakeOver() {
  if (active_) return;
  if (options_.input == nullptr) {
    throw std::runtime_error(
        "no terminal to read keys from (standard input is not a terminal and there is no "
        "controlling terminal)");
  }
  if (!description_) Prepare();
  const int outFd = fileno(options_.output);
  haveModes_ = tcgetattr(outFd, &savedModes_) == 0;
  if (haveModes_) {
    const termios modes = ProgramModes(savedModes_);
    tcsetattr(outFd, TCSADRAIN, &modes);
  }
  UpdateSize();
  output_.Start(*description_, options_.rows, VideoMemory::kColumns, lines_);
  // The terminal's modes for the program, sent with the first frame: the line-drawing set
  // enabled, the alternate screen, no insert mode, the entry's auto-margin mode, keypad
  // transmit, and mouse reports where the program wants them.
  std::string start = String("enacs") + String("smcup") + String("rmir");
  if (description_->String("smam") != nullptr && description_->String("rmam") != nullptr) {
    start += description_->Flag("am") ? String("smam") : String("rmam");
  }
  start += String("smkx");
  mouseOn_ = mouseWanted_ && mouse_->available();
  if (mouseOn_) start += mouse_->trackingOn();
  output_.Prefix(start);
  if (haveModes_) {
    // The whole screen as the scroll region first: setting it moves the cursor home.
    std::string reset = description_->Formatted("csr", 0, lines_ - 1);
    for (const char* name : {"rmcup", "cnorm", "sgr0", "op", "rmkx"}) reset += String(name);
    CrashGuard::Arm(outFd, savedModes_, reset);
    // A crash must not leave the terminal sending mouse reports to the shell.
    if (mouseOn_) CrashGuard::AlsoReset(mouse_->trackingOff());
  }
  active_ = true;
  repaint_ = true;
}

void TerminalScreen::GiveBack(Handover handover) {
  if (!active_) return;
  const bool keepsScreen = description_->String("rmcup") == nullptr;
  // The terminal's own modes back: mouse reports off, the main screen, keypad transmit off.
  std::string end = mouseOn_ ? mouse_->trackingOff() : "";
  end += String("rmcup") + String("cr") + String("rmkx");
  // The shell's prompt and "^C" go to the start of the bottom row: cleared first where the
  // terminal keeps the program's screen, unless the program ended in order (its screen cleared),
  // where the cursor goes back to where the program put it.
  if (keepsScreen && handover == Handover::kAtProgramCursor) {
    output_.Finish(false, end, cursorRow_, cursorColumn_);
  } else {
    output_.Finish(keepsScreen, end);
  }
  if (haveModes_) tcsetattr(fileno(options_.output), TCSADRAIN, &savedModes_);
  mouseOn_ = false;
  active_ = false;
  CrashGuard::Disarm();
}

void TerminalScreen::PrepareGlyphs() {
  // acsc pairs each line-drawing letter with the character the terminal shows it with.
  const char* const pairs = description_->String("acsc");
  const bool canDrawLines = description_->String("smacs") != nullptr;
  for (int code = 0; code < 256; ++code) {
    Glyph& glyph = glyphs_[code];
    GlyphText& shape = glyphTexts_[code];
    glyph = {};
    shape = {};
    if (code == 0 || code == 255) continue;  // blanks
    if (options_.utf8) {
      const uint32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
      auto* t = reinterpret_cast<unsigned char*>(shape.text);
      if (u < 0x80) {
        t[0] = static_cast<unsigned char>(u);
        shape.length = 1;
      } else if (u < 0x800) {
        t[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        t[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        shape.length = 2;
      } else {
        t[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
        t[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        t[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        shape.length = 3;
      }
    } else if (code >= 32 && code < 127) {
      shape.text[0] = static_cast<char>(code);
    } else if (const LineDrawing line = LineDrawingFor(static_cast<uint8_t>(code)); line.letter) {
      const char* at = nullptr;
      for (const char* p = pairs; p != nullptr && p[0] != '\0' && p[1] != '\0'; p += 2) {
        if (p[0] == line.letter) at = p;
      }
      glyph.lineDrawing = at != nullptr && canDrawLines;
      shape.text[0] = glyph.lineDrawing ? at[1] : line.fallback;
    } else {
      shape.text[0] = '?';
    }
    glyph.space = shape.length == 1 && shape.text[0] == ' ';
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
  const int outFd = fileno(options_.output);
  winsize size = {};
  if (ioctl(outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    lines_ = size.ws_row;
    columns_ = size.ws_col;
  } else if (!isatty(outFd)) {
    // Output that is no terminal has no size of its own: the screen's size is taken.
    lines_ = options_.rows;
    columns_ = VideoMemory::kColumns;
  } else {
    lines_ = description_->Number("lines") > 0 ? description_->Number("lines") : 24;
    columns_ = description_->Number("cols") > 0 ? description_->Number("cols") : 80;
  }
  tooSmall_ = lines_ < options_.rows || columns_ < VideoMemory::kColumns;
  output_.SetTerminalRows(lines_);
}

void TerminalScreen::DrawNotice() {
  const std::string text = "Please make the window at least 80 x " + std::to_string(options_.rows);
  const int width = std::min(static_cast<int>(text.size()), columns_);
  output_.DrawNotice(lines_ / 2, std::max(0, (columns_ - width) / 2),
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
    if (frame.brightBackground != looksBright_) LookOf(0, frame.brightBackground);
    for (size_t i = 0; i < cellCount; ++i) {
      const uint8_t attr = frame.video.AttrAt(static_cast<int>(i));
      const uint8_t ch = frame.video.CharAt(static_cast<int>(i));
      // The looks are known for this brightness: most cells need no call.
      const Look& look = lookKnown_[attr] ? looks_[attr] : LookOf(attr, frame.brightBackground);
      DrawnCell& cell = cells_[i];
      cell.glyph = look.blank ? 0 : ch;
      const Glyph& glyph = glyphs_[cell.glyph];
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
  output_.Draw(cells_, pens_, glyphTexts_, cursorRow_, cursorColumn_, frame.cursorVisible);
}

bool TerminalScreen::ReadNow(InputEvent& event) {
  if (!active_) return false;
  // A byte that begins no key sequence goes on its own: the key reader joins UTF-8 itself, so
  // that a broken sequence costs only its own bytes.
  if (!bytes_.Next(keys_, mouse_ ? &*mouse_ : nullptr,
                   [this](int timeoutMs) { return ReadMore(timeoutMs); }, event)) {
    return false;
  }
  if (!mouseOn_) event.mouse.reset();  // a report the program did not ask for
  return true;
}

bool TerminalScreen::ReadMore(int timeoutMs) {
  const int fd = inputFd();
  pollfd ready = {fd, POLLIN, 0};
  int n = 0;
  // A signal (a resize) while the rest of a sequence is awaited does not cut the sequence.
  do {
    n = poll(&ready, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || (ready.revents & POLLIN) == 0) return false;
  char bytes[4096];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  if (got <= 0) return false;  // the end of the input: the backend sees it when it waits
  bytes_.Append(bytes, static_cast<size_t>(got));
  return true;
}

void TerminalScreen::WantMouse() {
  mouseWanted_ = true;
  if (!active_ || mouseOn_ || !mouse_->available()) return;
  mouseOn_ = true;
  output_.Send(mouse_->trackingOn());
  if (haveModes_) CrashGuard::AlsoReset(mouse_->trackingOff());
}

void TerminalScreen::OnResize() {
  if (active_) UpdateSize();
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
  // The window may have changed its size while the program was stopped: TakeOver reads it.
  TakeOver();
  OnResize();
}

void TerminalScreen::Bell() {
  if (!active_) return;
  const char* audible = description_->String("bel");
  const char* visible = description_->String("flash");
  if (audible != nullptr || visible != nullptr)
    output_.Send(audible != nullptr ? audible : visible);
}

}  // namespace reader
