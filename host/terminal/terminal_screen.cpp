#include "host/terminal/terminal_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "host/cp437.h"
#include "host/monochrome_display.h"
#include "host/shown_text.h"
#include "host/terminal/crash_guard.h"
#include "host/terminal/terminfo_keys.h"

namespace reader {

namespace {

constexpr int kFewestRows = 25;
constexpr int kMostRows = 255;

constexpr std::string_view kTermHint = "TERM=xterm-256color suits most terminals";

// The terminal type that `term` stands for (empty: $TERM), as messages quote it.
std::string TypeName(const std::string& term) {
  const char* type = term.empty() ? std::getenv("TERM") : term.c_str();
  return ShownUtf8(type != nullptr ? type : "");
}

// The common entry of a family of terminals whose own entries are often missing on a machine
// reached over ssh, by the beginning of the type's name; empty for other types.
std::string FamilyEntry(std::string_view type) {
  static constexpr struct {
    std::string_view prefix, entry;
  } kFamilies[] = {
      {"xterm-", "xterm-256color"},    {"kitty", "xterm-256color"},   {"foot", "xterm-256color"},
      {"alacritty", "xterm-256color"}, {"wezterm", "xterm-256color"}, {"ghostty", "xterm-256color"},
      {"st-", "xterm-256color"},       {"tmux", "tmux-256color"},     {"screen", "screen-256color"},
  };
  for (const auto& family : kFamilies) {
    if (type.starts_with(family.prefix)) return std::string(family.entry);
  }
  return {};
}

// The description of the terminal type; where the system has no entry for it and the type is of
// a known family, the family's common entry, which `instead` then names.
std::shared_ptr<const TerminalDescription> LoadDescription(const std::string& term, int fd,
                                                           std::string& instead) {
  const std::string type = TypeName(term);
  try {
    return TerminalDescription::Load(term, fd);
  } catch (const NoTerminalEntry&) {
    if (type.empty()) {
      throw std::runtime_error("the terminal type is not set: run with TERM set to it (" +
                               std::string(kTermHint) + ")");
    }
    const std::string family = FamilyEntry(type);
    if (!family.empty() && family != type) {
      try {
        auto description = TerminalDescription::Load(family, fd);
        instead = family;
        return description;
      } catch (const NoTerminalEntry&) {
        // Not here either: the type's own fault is reported.
      }
    }
    throw std::runtime_error("the terminal type '" + type +
                             "' has no terminfo entry here: install its entry, or run with TERM "
                             "set to a type this system has (" +
                             std::string(kTermHint) + ")");
  }
}

// The reader draws only where the terminal has cursor addressing and a clear-screen; throws
// what it lacks otherwise.
void CheckUsable(const TerminalDescription& description, const std::string& type) {
  const bool addressing = description.String("cup") != nullptr;
  if (addressing && description.String("clear") != nullptr) return;
  throw std::runtime_error("cannot use the terminal type '" + type + "': it cannot " +
                           (addressing ? "clear the screen" : "move the cursor") +
                           "; run with TERM set to your terminal's type (" +
                           std::string(kTermHint) + ")");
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

// The line-drawing letter (as terminfo's acsc names it) standing for a box-drawing code, or 0.
char LineDrawingLetter(uint8_t code) {
  switch (code) {
    case 0xB3:
    case 0xBA:
      return 'x';
    case 0xC4:
    case 0xCD:
      return 'q';
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return 'l';
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return 'k';
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return 'm';
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return 'j';
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return 't';
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return 'u';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return 'w';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return 'v';
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return 'n';
    case 0xB0:
      return 'h';
    case 0xB1:
    case 0xB2:
      return 'a';
    case 0xDB:
      return '0';
    default:
      return 0;
  }
}

// The one byte that shows c in the locale's character set, or -1 where the set has no such
// character, needs more than one byte for it, or gives it a byte that a terminal may take as a
// control (below 0xA0: ASCII is written as it is anyway).
int LocaleByte(char32_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
  if (length != 1) return -1;
  const int byte = static_cast<unsigned char>(bytes[0]);
  return byte >= 0xA0 ? byte : -1;
}

}  // namespace

TerminalScreen::TerminalScreen(Options options)
    : options_(std::move(options)), rows_(options_.rows), output_(fileno(options_.output)) {}

TerminalScreen::~TerminalScreen() {
  GiveBack();
}

TerminalScreen::Probe TerminalScreen::ProbeTerminal(FILE* output, const std::string& term) {
  Probe probe;
  try {
    probe.description = LoadDescription(term, fileno(output), probe.instead);
  } catch (const std::runtime_error&) {
    return probe;  // TakeOver tells why
  }
  const TerminalDescription& description = *probe.description;
  const int colours = description.Number("colors");
  const bool canSetColours =
      description.String("setaf") != nullptr || description.String("setf") != nullptr;
  if (ShownAsMonochrome(canSetColours ? colours : 0, std::getenv("NO_COLOR"))) return probe;
  probe.depth = colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  return probe;
}

int TerminalScreen::ProbeRows(int fd) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return kFewestRows;
  return std::clamp(static_cast<int>(size.ws_row), kFewestRows, kMostRows);
}

std::string TerminalScreen::SizeNotice(int columns) {
  for (const std::string_view text :
       {"Please make the window at least 80 x 25", "80 x 25 needed", "80x25"}) {
    if (static_cast<int>(text.size()) <= columns) return std::string(text);
  }
  return std::string("80x25").substr(0, static_cast<size_t>(std::max(columns, 0)));
}

int TerminalScreen::inputFd() const {
  return options_.input != nullptr ? fileno(options_.input) : -1;
}

std::string TerminalScreen::String(const char* name) const {
  return description_->Text(name);
}

int TerminalScreen::TerminalFd() const {
  const int outFd = fileno(options_.output);
  return isatty(outFd) || inputFd() < 0 ? outFd : inputFd();
}

std::string TerminalScreen::ModesOff(bool mouse) const {
  return (mouse ? mouse_->trackingOff() : "") + String("rmcup") + String("cr") + String("rmkx");
}

std::string TerminalScreen::CrashReset() const {
  // As an end that did not go in order: the bottom row erased where the terminal keeps the
  // program's screen; the colours of the terminal's own too, then its modes. Mouse tracking is
  // taken off by the sequence the crash guard adds.
  const bool keepsScreen = description_->String("rmcup") == nullptr;
  return output_.Ending(keepsScreen) + String("op") + ModesOff(false);
}

std::string TerminalScreen::Note() const {
  if (instead_.empty()) return {};
  return "the terminal type '" + TypeName(options_.term) + "' has no terminfo entry here; used " +
         instead_ + " instead (install the type's entry to use its own)";
}

void TerminalScreen::Prepare() {
  description_ = options_.description;
  instead_ = options_.instead;
  if (!description_) {
    instead_.clear();
    description_ = LoadDescription(options_.term, fileno(options_.output), instead_);
  }
  try {
    CheckUsable(*description_, TypeName(options_.term));
  } catch (const std::runtime_error&) {
    description_.reset();
    instead_.clear();
    throw;
  }
  mouse_.emplace(TerminalMouse::For(*description_));
  keys_ = KeySequencesOf(*description_, *mouse_);
  bytes_.SetEscapeDelay(TerminalKeyBytes::EscapeDelayFrom(std::getenv("ESCDELAY")));
  bytes_.SetEightBitControls(!options_.utf8);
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
  // The modes are the terminal's: where the output is no terminal (a file), the input's.
  const int terminalFd = TerminalFd();
  haveModes_ = tcgetattr(terminalFd, &savedModes_) == 0;
  if (haveModes_) {
    const termios modes = ProgramModes(savedModes_);
    tcsetattr(terminalFd, TCSADRAIN, &modes);
  }
  UpdateSize();
  output_.Start(*description_, rows_, VideoMemory::kColumns, lines_, columns_);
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
    CrashGuard::Arm(fileno(options_.output), savedModes_, CrashReset());
    resetLines_ = lines_;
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
  const std::string end = ModesOff(mouseOn_);
  // The shell's prompt and "^C" go to the start of the bottom row: cleared first where the
  // terminal keeps the program's screen, unless the program ended in order (its screen cleared),
  // where the cursor goes back to where the program put it.
  if (keepsScreen && handover == Handover::kAtProgramCursor) {
    output_.Finish(false, end, cursorRow_, cursorColumn_);
  } else {
    output_.Finish(keepsScreen, end);
  }
  if (haveModes_) tcsetattr(TerminalFd(), TCSADRAIN, &savedModes_);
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
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
    const char letter = LineDrawingLetter(static_cast<uint8_t>(code));
    const char* at = nullptr;
    for (const char* p = pairs; letter != 0 && p != nullptr && p[0] != '\0' && p[1] != '\0';
         p += 2) {
      if (p[0] == letter) at = p;
    }
    if (options_.utf8) {
      shape.length = static_cast<uint8_t>(EncodeUtf8(u, shape.text));
    } else if (code >= 32 && code < 127) {
      shape.text[0] = static_cast<char>(code);
    } else if (at != nullptr && canDrawLines) {
      glyph.lineDrawing = true;
      shape.text[0] = at[1];
    } else if (const int byte = LocaleByte(u); byte >= 0) {
      shape.text[0] = static_cast<char>(byte);
    } else {
      shape.text[0] = AsciiStandIn(static_cast<uint8_t>(code));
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
  const int fd = TerminalFd();
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    lines_ = size.ws_row;
    columns_ = size.ws_col;
  } else if (!isatty(fd)) {
    // Output that is no terminal has no size of its own: the screen's size is taken.
    lines_ = rows_;
    columns_ = VideoMemory::kColumns;
  } else {
    lines_ = description_->Number("lines") > 0 ? description_->Number("lines") : 24;
    columns_ = description_->Number("cols") > 0 ? description_->Number("cols") : 80;
  }
  tooSmall_ = lines_ < kFewestRows || columns_ < VideoMemory::kColumns;
  if (!tooSmall_) rows_ = std::min(lines_, kMostRows);
  output_.SetTerminalSize(lines_, columns_);
}

void TerminalScreen::DrawNotice() {
  const std::string text = SizeNotice(columns_);
  const int width = static_cast<int>(text.size());
  output_.DrawNotice(lines_ / 2, std::max(0, (columns_ - width) / 2), text);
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
  // Until the program has laid its screen out again at a smaller height, its old screen does
  // not fit: the last frame stays.
  const int rows = frame.video.rows();
  if (rows > lines_) return;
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
  const auto readMore = [this](int timeoutMs) { return ReadMore(timeoutMs); };
  if (!bytes_.Next(keys_, mouse_ ? &*mouse_ : nullptr, readMore, event)) return false;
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
  // A crash now must leave the whole of the new height as the scroll region.
  if (active_ && haveModes_ && lines_ != resetLines_) {
    CrashGuard::SetReset(CrashReset());
    resetLines_ = lines_;
  }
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
  const std::string audible = String("bel");
  const std::string signal = !audible.empty() ? audible : String("flash");
  if (!signal.empty()) output_.Send(signal);
}

}  // namespace reader
