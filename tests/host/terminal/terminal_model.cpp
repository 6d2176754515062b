/*
 * Captures what is written to a pseudo-terminal, interprets it in an in-memory terminal and
 * compares the resulting cells with the video memory. A background thread appends what reaches the
 * master side to received_ under mutex_, and Take cuts that text at a marker. Feed gives bytes to
 * two libvterm instances: one keeps the cells, the cursor and its visibility, the other counts the
 * glyphs put in the bottom right corner. CompareFrame then reads the first instance cell by cell.
 */
#include "tests/host/terminal/terminal_model.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <utility>

#include "host/cp437.h"

namespace reader::test {

namespace {

// An APC control string, which Take writes behind a frame and cuts out again, so it is no part of
// the text returned.
constexpr std::string_view kMarker = "\x1b_frame-end\x1b\\";

winsize SizeOf(int columns, int rows) {
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return size;
}

int ColourOf(const VTermColor& colour, bool background) {
  // The default flag comes first because libvterm sets it beside the colour's kind: a default
  // colour also counts as indexed or RGB.
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return 100;  // a colour given as RGB: the reader sends none
}

std::string Describe(uint32_t c, const Rendition& r) {
  std::ostringstream out;
  // The int{} makes the colours print as numbers; an int8_t would go out as a character.
  out << "U+" << std::hex << c << std::dec << " fg " << int{r.foreground} << " bg "
      << int{r.background} << (r.bold ? " bold" : "") << (r.underline ? " underline" : "")
      << (r.reverse ? " reverse" : "") << (r.blink ? " blink" : "");
  return out.str();
}

}  // namespace

TappedTerminal::TappedTerminal(int columns, int rows) {
  winsize size = SizeOf(columns, rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  out_ = fdopen(slave_, "w");
  // The duplicate gives each stream a descriptor of its own, so the destructor can close both.
  in_ = fdopen(dup(slave_), "r");
  reader_ = std::thread([this] { Drain(); });
}

TappedTerminal::~TappedTerminal() {
  stop_ = true;
  // The thread polls master_, so it has to end before that descriptor is closed.
  if (reader_.joinable()) reader_.join();
  if (in_) std::fclose(in_);
  if (out_) std::fclose(out_);
  if (master_ >= 0) close(master_);
}

TerminalScreen::Options TappedTerminal::Options(const std::string& term, int rows) const {
  const TerminalScreen::Probe probe = TerminalScreen::ProbeTerminal(out_, term);
  TerminalScreen::Options options;
  options.input = in_;
  options.output = out_;
  options.term = term;
  options.depth = probe.depth;
  options.description = probe.description;
  options.utf8 = true;
  options.rows = rows;
  return options;
}

void TappedTerminal::Resize(int columns, int rows) {
  const winsize size = SizeOf(columns, rows);
  // The slave side reads its size from here; a TerminalModel must be resized separately, and takes
  // rows before columns.
  ioctl(master_, TIOCSWINSZ, &size);
}

std::string TappedTerminal::Take() {
  // The marker goes straight to the descriptor, so anything still buffered in out_ must be flushed
  // first to land in front of it. Once it arrives, all that was written earlier has arrived too.
  if (write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size()))
    return {};
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, std::chrono::seconds(10),
                    [this] { return received_.find(kMarker) != std::string::npos; });
  const size_t end = received_.find(kMarker);
  // After ten seconds without a marker, whatever came is handed over and the store left empty.
  if (end == std::string::npos) return std::exchange(received_, {});
  std::string taken = received_.substr(0, end);
  // Bytes behind the marker stay for the next call: "ab", marker, "c" returns "ab" and keeps "c".
  received_.erase(0, end + kMarker.size());
  return taken;
}

void TappedTerminal::Drain() {
  char buffer[65536];
  while (!stop_) {
    // While held, output stays in the pseudo-terminal, so a writer blocks once its buffer is full.
    if (held_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    pollfd fd = {master_, POLLIN, 0};
    // The 20 ms limit lets the loop see stop_ and held_ even when nothing arrives.
    if (poll(&fd, 1, 20) <= 0) continue;
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    std::lock_guard lock(mutex_);
    received_.append(buffer, static_cast<size_t>(n));
    arrived_.notify_all();
  }
}

TerminalModel::TerminalModel(int rows, int columns)
    : vt_(vterm_new(rows, columns)),
      writes_(vterm_new(rows, columns)),
      rows_(rows),
      columns_(columns) {
  vterm_set_utf8(vt_, 1);
  vterm_set_utf8(writes_, 1);
  writeCallbacks_.putglyph = [](VTermGlyphInfo*, VTermPos pos, void* user) {
    auto* model = static_cast<TerminalModel*>(user);
    // Positions count from 0: with 25 rows and 80 columns the corner is row 24, column 79.
    if (pos.row == model->rows_ - 1 && pos.col == model->columns_ - 1) ++model->cornerWrites_;
    return 1;
  };
  // The state scrolls through these two, which it calls without asking whether they are there.
  writeCallbacks_.moverect = [](VTermRect, VTermRect, void*) { return 1; };
  writeCallbacks_.erase = [](VTermRect, int, void*) { return 1; };
  VTermState* state = vterm_obtain_state(writes_);
  // libvterm keeps both pointers, so the model must stay at its address. A state has one set of
  // callbacks and the screen layer takes that of vt_, hence the second instance.
  vterm_state_set_callbacks(state, &writeCallbacks_, this);
  vterm_state_reset(state, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<TerminalModel*>(user)->cursorShown_ = value->boolean != 0;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without this the screen has no second buffer for a switch to the alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalModel::~TerminalModel() {
  vterm_free(writes_);
  vterm_free(vt_);
}

void TerminalModel::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_input_write(writes_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
  char discard[256];  // the terminals' answers to queries
  while (vterm_output_read(vt_, discard, sizeof discard) > 0) {
  }
  while (vterm_output_read(writes_, discard, sizeof discard) > 0) {
  }
}

void TerminalModel::Resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
  vterm_set_size(writes_, rows, columns);
  // The corner test reads these, so they must follow the new size.
  rows_ = rows;
  columns_ = columns;
}

VTermScreenCell TerminalModel::At(int row, int column) const {
  VTermScreenCell cell = {};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell;
}

uint32_t TerminalModel::CharAt(int row, int column) const {
  const uint32_t c = At(row, column).chars[0];
  // A cell never written holds 0 and counts as a space.
  return c == 0 ? U' ' : c;
}

Rendition TerminalModel::RenditionAt(int row, int column) const {
  const VTermScreenCell cell = At(row, column);
  Rendition r;
  r.foreground = static_cast<int8_t>(ColourOf(cell.fg, false));
  r.background = static_cast<int8_t>(ColourOf(cell.bg, true));
  r.bold = cell.attrs.bold != 0;
  r.underline = cell.attrs.underline != 0;
  r.reverse = cell.attrs.reverse != 0;
  r.blink = cell.attrs.blink != 0;
  return r;
}

VTermPos TerminalModel::cursor() const {
  VTermPos pos = {};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

// Box lines, shades and blocks: the glyphs a terminal's line-drawing set may show.
bool IsLineGlyph(uint32_t c) {
  return c >= 0x2500 && c <= 0x259F;
}

// Returns an empty string when all cells agree, otherwise the first difference, with row and
// column counted from 1.
std::string CompareFrame(const TerminalModel& model, const VideoMemory& video, int rows,
                         ColourDepth depth, bool brightBackground, bool utf8) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < VideoMemory::kColumns; ++column) {
      const int i = row * VideoMemory::kColumns + column;
      const uint8_t ch = video.CharAt(i);
      const CellStyle style = StyleOf(video.AttrAt(i), depth, brightBackground);
      const bool blank = style.blank || ch == 0 || ch == 0xFF;
      const uint32_t glyph = static_cast<uint32_t>(Cp437ToUnicode(ch));
      uint32_t wanted = blank ? U' ' : glyph;
      uint32_t shown = model.CharAt(row, column);
      if (!utf8 && !blank && glyph >= 0x80) {
        wanted = static_cast<unsigned char>(AsciiStandIn(ch));
        if (IsLineGlyph(glyph) && IsLineGlyph(shown)) shown = wanted;  // the line-drawing set
      }
      Rendition got = model.RenditionAt(row, column);
      Rendition want = style;
      // Foreground, bold and blink cannot be seen on a blank, so they are dropped from both sides.
      // Underline and reverse stay in got, so a stray one still counts as a difference.
      if (wanted == U' ' && !want.underline && !want.reverse) {
        // A plain blank shows its background alone.
        want = Rendition{.background = style.background};
        got = Rendition{
            .background = got.background, .underline = got.underline, .reverse = got.reverse};
      }
      if (shown != wanted || !(got == want)) {
        return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
               ": shows " + Describe(shown, got) + ", the video memory has " +
               Describe(wanted, want);
      }
    }
  }
  return {};
}

}  // namespace reader::test
