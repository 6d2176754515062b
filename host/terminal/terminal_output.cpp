#include "host/terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

// term.h defines capability names as macros; it comes last.
#include <term.h>

namespace reader {

namespace {

// Marks a cell whose content on the terminal is not known. It must differ from the key of every
// drawn cell, or such a cell would be taken as already shown.
constexpr uint32_t kUnknown = 0xFFFFFFFFu;
// Unchanged cells between two changed ones that are written again rather than jumped over.
constexpr int kGapRewritten = 3;

// The capabilities are kept without their padding, so that their formatted forms have none.
template <typename... Args>
std::string Parameterised(const std::string& capability, Args... args) {
  if (capability.empty()) return {};
  const char* formatted = tiparm(capability.c_str(), args...);
  return formatted != nullptr ? formatted : "";
}

// "ESC [ digits and semicolons m": a select-graphic-rendition sequence that can be merged with
// the one before it.
bool IsPlainSgr(std::string_view s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  return std::all_of(s.begin() + 2, s.end() - 1,
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// Looks at the last escape sequence only: a string that first selects a character set and then
// ends in "ESC [ m" still allows the next attribute to be merged. An empty parameter there counts
// as 0.
bool EndsWithPlainSgr(std::string_view s) {
  const size_t start = s.rfind("\x1b[");
  return start != std::string_view::npos && IsPlainSgr(s.substr(start));
}

// The old setf/setb numbering: blue and red, cyan and yellow swapped against ANSI.
int OldColourNumber(int ansi) {
  // ANSI red, 1, becomes 4; the bright bit is carried over, so 9 becomes 12.
  static constexpr int kOld[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOld[ansi & 7] + (ansi & 8);
}

}  // namespace

void TerminalOutput::Start(const TerminalDescription& description, int screenRows,
                           int screenColumns, int terminalRows, int terminalColumns) {
  static constexpr std::pair<const char*, std::string Strings::*> kFields[] = {
      {"clear", &Strings::clear}, {"ed", &Strings::ed},       {"cup", &Strings::cup},
      {"hpa", &Strings::hpa},     {"cr", &Strings::cr},       {"cud1", &Strings::lf},
      {"csr", &Strings::csr},     {"ind", &Strings::ind},     {"indn", &Strings::indn},
      {"ri", &Strings::ri},       {"rin", &Strings::rin},     {"el", &Strings::el},
      {"sgr0", &Strings::sgr0},   {"bold", &Strings::bold},   {"smul", &Strings::smul},
      {"rev", &Strings::rev},     {"blink", &Strings::blink}, {"smacs", &Strings::smacs},
      {"rmacs", &Strings::rmacs}, {"setaf", &Strings::setaf}, {"setab", &Strings::setab},
      {"setf", &Strings::setf},   {"setb", &Strings::setb},   {"civis", &Strings::civis},
      {"cnorm", &Strings::cnorm}, {"smir", &Strings::smir},   {"rmir", &Strings::rmir},
      {"ich1", &Strings::ich1},   {"ich", &Strings::ich},
  };
  for (const auto& [name, field] : kFields) s_.*field = description.Text(name);
  // A clear that is a full reset (ESC c) also resets the colours, and with them what the
  // erased screen shows.
  s_.clearResets = s_.clear.find("\033c") != std::string::npos;
  s_.bce = description.Flag("bce");
  s_.lastColumnWraps = description.Flag("am") && !description.Flag("xenl");
  // The usual forms, formatted here: tparm for each move costs more than the rest of a frame.
  ansiAddress_ = s_.cup == "\x1b[%i%p1%d;%p2%dH" && s_.hpa == "\x1b[%i%p1%dG";
  for (auto& kind : colours_) {
    for (std::string& colour : kind) colour.clear();
  }
  rows_ = screenRows;
  columns_ = screenColumns;
  terminalRows_ = terminalRows;
  terminalColumns_ = terminalColumns;
  cursorShown_ = -1;
  Reset();
  clear_ = true;
}

// Forgets cells, pen, position and scroll region, but not the cursor's visibility or the bytes
// still waiting in the buffer. Callers that want a full repaint set clear_ as well.
void TerminalOutput::Reset() {
  shown_.assign(static_cast<size_t>(rows_) * columns_, kUnknown);
  penKnown_ = false;
  row_ = column_ = -1;
  regionTop_ = regionBottom_ = -1;
}

void TerminalOutput::Append(std::string_view text) {
  out_.append(text);
  lastWasSgr_ = false;
}

// Joins neighbouring attribute sequences: after "ESC [ 1 m", the sequence "ESC [ 31 m" turns the
// final m into a semicolon and adds "31m", giving "ESC [ 1;31 m". This works only while the buffer
// ends in such a sequence, which lastWasSgr_ tracks.
void TerminalOutput::AppendSgr(const std::string& sequence) {
  if (sequence.empty()) return;
  if (lastWasSgr_ && IsPlainSgr(sequence)) {
    out_.back() = ';';
    out_.append(sequence, 2);
  } else {
    out_.append(sequence);
  }
  lastWasSgr_ = EndsWithPlainSgr(sequence);
}

// Attributes are never switched off singly: dropping one, or going back to a default colour
// (negative), takes sgr0 and then everything the new pen needs. From bold red to plain red this
// sends sgr0 and the red foreground again.
void TerminalOutput::SetPen(const Pen& pen) {
  if (penKnown_ && pen == pen_) return;
  const bool turnsOff =
      !penKnown_ || (pen_.bold && !pen.bold) || (pen_.underline && !pen.underline) ||
      (pen_.reverse && !pen.reverse) || (pen_.blink && !pen.blink) ||
      (pen.foreground < 0 && pen_.foreground >= 0) || (pen.background < 0 && pen_.background >= 0);
  const bool acsOn = penKnown_ && pen_.altCharset;
  if (acsOn && !pen.altCharset) Append(s_.rmacs);
  if (turnsOff) {
    // The alternate character set is left before sgr0 and entered again at the end, so the result
    // does not depend on whether sgr0 itself ends it.
    if (acsOn && pen.altCharset) Append(s_.rmacs);
    AppendSgr(s_.sgr0);
    pen_ = Pen{};
  }
  if (pen.bold && !pen_.bold) AppendSgr(s_.bold);
  if (pen.underline && !pen_.underline) AppendSgr(s_.smul);
  if (pen.reverse && !pen_.reverse) AppendSgr(s_.rev);
  if (pen.blink && !pen_.blink) AppendSgr(s_.blink);
  if (pen.foreground >= 0 && pen.foreground != pen_.foreground) {
    AppendSgr(Colour(false, pen.foreground));
  }
  if (pen.background >= 0 && pen.background != pen_.background) {
    AppendSgr(Colour(true, pen.background));
  }
  if (pen.altCharset && (turnsOff || !acsOn)) Append(s_.smacs);
  pen_ = pen;
  penKnown_ = true;
}

// Each colour is expanded once and then kept, since expanding is slow compared with appending. The
// ANSI capability is preferred; the older one needs its own numbering.
const std::string& TerminalOutput::Colour(bool background, int colour) {
  std::string& known = colours_[background][colour & 15];
  if (known.empty()) {
    const std::string& ansi = background ? s_.setab : s_.setaf;
    known = !ansi.empty() ? Parameterised(ansi, colour)
                          : Parameterised(background ? s_.setb : s_.setf, OldColourNumber(colour));
  }
  return known;
}

// Rows and columns count from 0 here but from 1 in the sequence: row 4, column 9 gives "ESC [ 5;10
// H".
std::string TerminalOutput::Address(int row, int column) const {
  if (!ansiAddress_) return Parameterised(s_.cup, row, column);
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

std::string TerminalOutput::Column(int column) const {
  if (!ansiAddress_) return Parameterised(s_.hpa, column);
  return "\x1b[" + std::to_string(column + 1) + 'G';
}

// Starts from the absolute address and replaces it by a relative move only if that is shorter.
// From row 3, column 10 to row 4, column 0, a carriage return and a line feed take two bytes
// against six for "ESC [ 5;1 H". With an unknown position the absolute address is the only choice.
void TerminalOutput::MoveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  std::string best = Address(row, column);
  const auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
  };
  const auto across = [&](int fromColumn) -> std::string {
    if (column == fromColumn) return "";
    if (column == 0 && s_.cr == "\r") return "\r";
    return Column(column);
  };
  if (row == row_ && column_ >= 0) consider(across(column_));
  // Line feeds down, when none of them can scroll: none starts on the scroll region's bottom.
  const bool feedsSafe = regionBottom_ >= 0 && (row_ > regionBottom_ || row <= regionBottom_);
  if (row_ >= 0 && column_ >= 0 && row > row_ && s_.lf == "\n" && feedsSafe) {
    const std::string sideways = across(column_);
    // An empty string means either that the column is right already or that the terminal has no
    // way to set it; only the first may go on.
    if (column == column_ || !sideways.empty()) {
      consider(sideways + std::string(static_cast<size_t>(row - row_), '\n'));
    }
  }
  Append(best);
  row_ = row;
  column_ = column;
}

void TerminalOutput::ShowCursor(bool visible) {
  const int wanted = visible ? 1 : 0;
  if (wanted == cursorShown_) return;
  Append(visible ? s_.cnorm : s_.civis);
  cursorShown_ = wanted;
}

// The key a cell has after an erase with the current pen. With bce the erase takes the pen's
// background, otherwise the default one. Under reverse or underline the result is not relied on,
// so the cells count as unknown and are written out.
uint32_t TerminalOutput::ErasedKey() const {
  if (!penKnown_ || pen_.reverse || pen_.underline) return kUnknown;
  return BlankKey(s_.bce ? pen_.background : -1);
}

bool TerminalOutput::Erasable(const DrawnCell& cell) const {
  return (cell.key & kBlankFlag) != 0;
}

void TerminalOutput::SetErasePen(const DrawnCell& sample) {
  if (terminalColumns_ > columns_) {
    SetPen(Pen{});
  } else if (Erasable(sample)) {
    SetPen(pens_[sample.pen]);
  }
}

void TerminalOutput::Write(const DrawnCell& cell, int row, int column) {
  MoveTo(row, column);
  SetPen(pens_[cell.pen]);
  Append(glyphs_[cell.glyph].Text());
  shown_[static_cast<size_t>(row) * columns_ + column] = cell.key;
  if (++column_ >= columns_)
    row_ = column_ = -1;  // at the margin: where it is depends on the terminal
}

void TerminalOutput::Put(const DrawnCell& cell, int row, int column) {
  // The terminal's own bottom-right cell, where the cursor left at the margin scrolls the screen.
  if (s_.lastColumnWraps && row == terminalRows_ - 1 && column == terminalColumns_ - 1) {
    PutCorner(cell, row, column);
  } else {
    Write(cell, row, column);
  }
}

// The bottom-right cell written one cell to its left and pushed into place by inserting the cell
// that belongs there, so that the cursor never reaches the margin; left alone where the entry
// has no way to insert.
void TerminalOutput::PutCorner(const DrawnCell& cell, int row, int column) {
  const bool insertMode = !s_.smir.empty() && !s_.rmir.empty();
  const std::string insertOne = !s_.ich1.empty() ? s_.ich1 : Parameterised(s_.ich, 1);
  if (column == 0 || (!insertMode && insertOne.empty())) return;
  const size_t at = static_cast<size_t>(row) * columns_ + column;
  const DrawnCell& left = cells_[at - 1];
  Write(cell, row, column - 1);
  MoveTo(row, column - 1);
  Append(insertMode ? s_.smir : insertOne);
  SetPen(pens_[left.pen]);
  Append(glyphs_[left.glyph].Text());
  if (insertMode) Append(s_.rmir);
  shown_[at - 1] = left.key;
  shown_[at] = cell.key;
  row_ = row;
  column_ = column;
}

void TerminalOutput::DrawRow(const std::vector<DrawnCell>& cells, int row) {
  const size_t first = static_cast<size_t>(row) * columns_;
  const auto differs = [&](int column) {
    return shown_[first + column] != cells[first + column].key;
  };
  int last = columns_ - 1;
  while (last >= 0 && !differs(last)) --last;
  if (last < 0) return;
  // A blank tail that an erase to the end of the line draws.
  const DrawnCell& end = cells[first + columns_ - 1];
  int tail = columns_;
  if (Erasable(end) && !s_.el.empty()) {
    while (tail > 0 && cells[first + tail - 1].key == end.key) --tail;
    int changed = 0;
    for (int column = tail; column < columns_; ++column) changed += differs(column) ? 1 : 0;
    if (changed <= static_cast<int>(s_.el.size())) tail = columns_;
  }
  const int stop = tail < columns_ ? tail : last + 1;
  for (int column = 0; column < stop; ++column) {
    if (!differs(column)) continue;
    int runEnd = column;
    for (int next = column + 1; next < stop && next - runEnd <= kGapRewritten + 1; ++next) {
      if (differs(next)) runEnd = next;
    }
    for (; column <= runEnd; ++column) Put(cells[first + column], row, column);
    --column;
  }
  if (tail < columns_) {
    MoveTo(row, tail);
    SetPen(pens_[end.pen]);
    // An erase to the line's end also erases the columns beyond the frame.
    if (ErasedKey() == end.key &&
        (terminalColumns_ <= columns_ || !s_.bce || pen_.background < 0)) {
      Append(s_.el);
      std::fill(shown_.begin() + static_cast<ptrdiff_t>(first + tail),
                shown_.begin() + static_cast<ptrdiff_t>(first + columns_), end.key);
    } else {
      for (int column = tail; column < columns_; ++column) Put(cells[first + column], row, column);
    }
  }
}

void TerminalOutput::ScrollRegion(int top, int bottom, int by,
                                  const std::vector<DrawnCell>& cells) {
  if (top != regionTop_ || bottom != regionBottom_) {
    Append(Parameterised(s_.csr, top, bottom));
    regionTop_ = top;
    regionBottom_ = bottom;
    row_ = column_ = -1;  // the terminal may have moved the cursor home
  }
  const int count = by > 0 ? by : -by;
  // The rows that come in are erased in the pen of their last cell when that is a blank.
  const int firstNew = by > 0 ? bottom - count + 1 : top;
  const DrawnCell& sample = cells[static_cast<size_t>(firstNew) * columns_ + columns_ - 1];
  SetErasePen(sample);
  // Up from the region's bottom row (index), down from its top row (reverse index); several rows
  // at once where the terminal has the parameterised form.
  const bool up = by > 0;
  MoveTo(up ? bottom : top, 0);
  const std::string many = count > 1 ? Parameterised(up ? s_.indn : s_.rin, count) : std::string();
  if (!many.empty()) {
    Append(many);
  } else {
    for (int i = 0; i < count; ++i) Append(up ? s_.ind : s_.ri);
  }
  const auto rowAt = [&](int r) { return shown_.begin() + static_cast<ptrdiff_t>(r) * columns_; };
  if (by > 0) {
    std::copy(rowAt(top + count), rowAt(bottom + 1), rowAt(top));
  } else {
    std::copy_backward(rowAt(top), rowAt(bottom + 1 - count), rowAt(bottom + 1));
  }
  std::fill(rowAt(firstNew), rowAt(firstNew + count), ErasedKey());
}

// Looks for a block of rows that is already on the screen at another height and scrolls it into
// place. Rows are matched by hash only: a collision could choose a useless scroll but not leave a
// wrong picture, since DrawRow still compares the real keys afterwards.
void TerminalOutput::Scroll(const std::vector<DrawnCell>& cells) {
  if (s_.csr.empty() || s_.cup.empty()) return;
  // Rows by content: a moved row is found where its cells were shown before.
  const auto rowHash = [&](auto keyAt, int row) {
    uint64_t h = 1469598103934665603ull;
    for (int c = 0; c < columns_; ++c)
      h = (h ^ keyAt(static_cast<size_t>(row) * columns_ + c)) * 1099511628211ull;
    return h;
  };
  std::vector<uint64_t> wanted(static_cast<size_t>(rows_)), shown(static_cast<size_t>(rows_));
  std::vector<bool> blankRow(static_cast<size_t>(rows_));
  bool anyDiffers = false;
  for (int r = 0; r < rows_; ++r) {
    wanted[r] = rowHash([&](size_t i) { return static_cast<uint64_t>(cells[i].key); }, r);
    shown[r] = rowHash([&](size_t i) { return static_cast<uint64_t>(shown_[i]); }, r);
    blankRow[r] = std::all_of(cells.begin() + static_cast<ptrdiff_t>(r) * columns_,
                              cells.begin() + static_cast<ptrdiff_t>(r + 1) * columns_,
                              [&](const DrawnCell& c) { return Erasable(c); });
    anyDiffers = anyDiffers || wanted[r] != shown[r];
  }
  if (!anyDiffers) return;
  // The shift that brings the most rows with text to their places in one run.
  int bestShift = 0, bestStart = 0, bestLength = 0, bestValue = 0;
  // A shift of 1 means that the row wanted at 3 is shown at 4, so the text moves up; a negative
  // shift moves it down. Directions the terminal cannot scroll in are passed over.
  for (int shift = 1 - rows_; shift < rows_; ++shift) {
    if (shift == 0) continue;
    if ((shift > 0 && s_.ind.empty() && s_.indn.empty()) ||
        (shift < 0 && s_.ri.empty() && s_.rin.empty())) {
      continue;
    }
    const auto moves = [&](int r) {
      const int from = r + shift;
      return from >= 0 && from < rows_ && wanted[r] == shown[from];
    };
    for (int r = 0; r < rows_;) {
      if (!moves(r)) {
        ++r;
        continue;
      }
      const int start = r;
      int value = 0;
      // Blank rows and rows that already look right may lengthen a run but add no value, so a
      // scroll must put at least one changed row with text in place.
      for (; r < rows_ && moves(r); ++r) value += !blankRow[r] && wanted[r] != shown[r] ? 1 : 0;
      if (value > bestValue) {
        bestShift = shift;
        bestStart = start;
        bestLength = r - start;
        bestValue = value;
      }
    }
  }
  if (bestValue == 0) return;
  const int runEnd = bestStart + bestLength - 1;
  // The region covers both the old and the new place of the run. Rows 5 to 9 with shift 2 scroll
  // region 5 to 11; with shift -2 they scroll region 3 to 9.
  if (bestShift > 0) {
    ScrollRegion(bestStart, runEnd + bestShift, bestShift, cells);
  } else {
    ScrollRegion(bestStart + bestShift, runEnd, bestShift, cells);
  }
}

void TerminalOutput::Draw(const std::vector<DrawnCell>& cells, const Pen* pens,
                          const GlyphText* glyphs, int cursorRow, int cursorColumn, bool visible) {
  if (cells.empty() || columns_ == 0) return;
  pens_ = pens;
  glyphs_ = glyphs;
  cells_ = cells.data();
  if (cells.size() != shown_.size()) {
    rows_ = static_cast<int>(cells.size()) / columns_;
    clear_ = true;
  }
  if (clear_) {
    Reset();
    // The screen is cleared in the pen of the blanks at the right of its middle row (in the
    // default colours where the terminal is wider than the frame).
    ClearScreen(&cells[static_cast<size_t>(rows_ / 2) * columns_ + columns_ - 1]);
    std::fill(shown_.begin(), shown_.end(), ErasedKey());
    clear_ = false;
  } else {
    Scroll(cells);
  }
  for (int row = 0; row < rows_; ++row) DrawRow(cells, row);
  ShowCursor(visible);
  if (visible) {
    MoveTo(cursorRow, cursorColumn);
  } else if (s_.civis.empty()) {
    // A cursor that cannot be hidden waits at the bottom left, where the hidden one would be,
    // not wherever the last cell was written.
    MoveTo(rows_ - 1, 0);
  }
  Flush();
}

void TerminalOutput::ClearScreen(const DrawnCell* sample) {
  SetPen(Pen{});
  if (sample != nullptr) SetErasePen(*sample);
  if (!s_.csr.empty()) Append(Parameterised(s_.csr, 0, terminalRows_ - 1));
  regionTop_ = 0;
  regionBottom_ = terminalRows_ - 1;
  if (s_.clearResets && !s_.ed.empty()) {
    // A full reset would also take back the pen and the terminal's modes: the screen is erased
    // from its top instead.
    Append(Address(0, 0));
    Append(s_.ed);
  } else {
    Append(s_.clear);
    if (s_.clearResets) {
      // The reset erased the screen in the terminal's own colours and took the pen back to them.
      pen_ = Pen{};
      penKnown_ = true;
    }
  }
  row_ = column_ = 0;
}

void TerminalOutput::DrawNotice(int row, int column, std::string_view text) {
  ClearScreen(nullptr);
  Append(Address(row, column));
  Append(text);
  ShowCursor(false);
  Reset();
  clear_ = true;
  Flush();
}

void TerminalOutput::Prefix(std::string_view bytes) {
  out_.insert(0, bytes);
  // Bytes put in front do not change how the buffer ends, unless it was empty before: then they
  // are its end, and nothing may be merged into them.
  lastWasSgr_ = lastWasSgr_ && out_.size() > bytes.size();
}

void TerminalOutput::Send(std::string_view bytes) {
  Append(bytes);
  Flush();
}

// Leaves the terminal ready for other programs. Attributes go first, so that the bottom row is
// erased in default colours, and the requested cursor position goes last, so that nothing in
// modesOff can move the cursor away from it. A negative cursorRow sends no final position.
void TerminalOutput::Finish(bool eraseBottomRow, std::string_view modesOff, int cursorRow,
                            int cursorColumn) {
  if (penKnown_ && !(pen_ == Pen{})) {
    if (pen_.altCharset) Append(s_.rmacs);
    AppendSgr(s_.sgr0);
  }
  if (regionTop_ != 0 || regionBottom_ != terminalRows_ - 1) {
    Append(Parameterised(s_.csr, 0, terminalRows_ - 1));
  }
  ShowCursor(true);
  Append(Address(terminalRows_ - 1, 0));
  if (eraseBottomRow) Append(s_.el);
  Append(modesOff);
  if (cursorRow >= 0) Append(Address(cursorRow, cursorColumn));
  // Others may write to the terminal from here on, so nothing known about it is kept.
  Reset();
  clear_ = true;
  cursorShown_ = -1;
  Flush();
}

std::string TerminalOutput::Ending(bool eraseBottomRow) const {
  std::string bytes = s_.rmacs + s_.sgr0 + Parameterised(s_.csr, 0, terminalRows_ - 1) + s_.cnorm +
                      Address(terminalRows_ - 1, 0);
  if (eraseBottomRow) bytes += s_.el;
  return bytes;
}

// Writes until the buffer is empty, going on after partial writes and interruptions. On a full
// non-blocking descriptor it waits up to 100 ms at a time and tries again, with no limit on the
// number of tries.
void TerminalOutput::Flush() {
  size_t done = 0;
  while (done < out_.size()) {
    const ssize_t n = write(fd_, out_.data() + done, out_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      break;  // the terminal is gone: nothing more can be shown
    }
  }
  // After a failed write the unsent bytes are dropped too. Once the buffer is empty there is no
  // final m left to turn into a semicolon, so merging has to start afresh.
  out_.clear();
  lastWasSgr_ = false;
}

}  // namespace reader
