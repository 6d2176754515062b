#include "volume/text_row.h"

#include <algorithm>

#include "volume/line_bytes.h"

namespace reader {

namespace {

constexpr int kColumns = 80;
constexpr int kLastFullTabColumn = 72;

// Writes cells of the row and, when asked, records where each plain-text character went.
class RowWriter {
 public:
  RowWriter(TextRowCells& cells, TextColumns* columns) : cells_(cells), columns_(columns) {
    if (columns_) columns_->fill(0);
  }
  // Cell col (1..80) gets ch in attr; anything outside the row is dropped.
  void Put(int col, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > kColumns) return;
    cells_.chars[col - 1] = ch;
    cells_.attrs[col - 1] = attr;
  }
  void Blanks(int col, int count, uint8_t attr) {
    for (int i = 0; i < count; ++i) Put(col + i, ' ', attr);
  }
  // The next `count` plain-text characters: the first `shown` of them stand from column col on,
  // the rest are not on screen.
  void Text(int count, int col, int shown) {
    if (columns_) {
      for (int i = 0; i < count && next_ < columns_->size(); ++i, ++next_)
        (*columns_)[next_] = i < shown ? static_cast<uint8_t>(col + i) : 0;
    }
  }

  // The items of a line: each is written from column col on and gives the columns it takes.
  // A tab is 8 blanks; near the right edge it is cut at column 80.
  int Tab(int col, uint8_t attr) {
    const int width = col <= kLastFullTabColumn ? 8 : std::max(0, kColumns + 1 - col);
    Blanks(col, width, attr);
    Text(8, col, width);
    return width;
  }
  // A phrase that does not fit whole is cut at column 80 and ends the row, so the row always
  // shows a true beginning of the line.
  int Phrase(int col, const ByteEntry& entry, uint8_t attr) {
    const int shown = std::clamp(kColumns + 1 - col, 0, static_cast<int>(entry.width));
    for (int i = 0; i < shown; ++i) Put(col + i, static_cast<uint8_t>(entry.text[i]), attr);
    Text(entry.width, col, shown);
    return shown;
  }
  int Character(int col, uint8_t ch, uint8_t attr) {
    if (col > kColumns) {
      Text(1, 0, 0);
      return 0;
    }
    Put(col, ch, attr);
    Text(1, col, 1);
    return 1;
  }

 private:
  TextRowCells& cells_;
  TextColumns* columns_;
  size_t next_ = 0;
};

bool AtLineEnd(const StoredLine& line, const uint8_t* p) {
  return p >= line.end || *p == kLineEnd;
}

// The horizontal scroll: passes over the items that begin in column 1 or further left (their
// highlight codes do not count, so the visible part starts in textAttr). Gives the first item
// shown and sets col to its column, or gives nullptr when the whole line lies left of the window.
const uint8_t* SkipScrolledOff(const StoredLine& line, const ByteEntry* table, int leftMargin,
                               int columnOffset, RowWriter& row, int& col) {
  int w = leftMargin;
  const uint8_t* p = line.begin;
  while (!AtLineEnd(line, p) && w <= columnOffset) {
    w += table[*p].width;
    row.Text(table[*p].textLength, 0, 0);
    ++p;
  }
  if (AtLineEnd(line, p)) return nullptr;
  col = w - columnOffset + 1;
  return p;
}

}  // namespace

void ComposeTextRow(const Volume& volume, VolumeView& state, uint16_t n, TextRowCells& cells,
                    TextColumns* columns) {
  RowWriter row(cells, columns);
  const uint8_t textAttr = state.textAttr;
  row.Blanks(1, kColumns, textAttr);
  if (n == 0 || n > state.lineCount) return;

  const StoredLine line = LocateLine(volume, state, n);
  const ByteEntry* table = ByteTableFor(line.phraseMode, false).data();
  const int leftMargin = volume.header.leftMargin();
  const uint8_t* p = line.begin;
  int col = leftMargin + 1;
  if (state.columnOffset > 0) {
    p = SkipScrolledOff(line, table, leftMargin, state.columnOffset, row, col);
    if (p == nullptr) return;
  }

  const int pad = std::min<int>(static_cast<int>(state.marginPad.size()), kColumns);
  for (int i = 0; i < pad; ++i) row.Put(1 + i, static_cast<uint8_t>(state.marginPad[i]), textAttr);

  uint8_t runAttr = textAttr;
  for (; !AtLineEnd(line, p); ++p) {
    const ByteEntry& entry = table[*p];
    switch (entry.kind) {
      case ByteKind::kHighlightOn:
        runAttr = state.highlightAttr;
        break;
      case ByteKind::kHighlightOff:
        runAttr = textAttr;
        break;
      case ByteKind::kHidden:
        row.Text(1, 0, 0);
        break;
      case ByteKind::kEnd:
        break;
      case ByteKind::kTab:
        col += row.Tab(col, runAttr);
        break;
      case ByteKind::kPhrase:
        col += row.Phrase(col, entry, runAttr);
        break;
      case ByteKind::kCharacter:
        col += row.Character(col, *p, runAttr);
        break;
    }
  }
  // The rest of the row in the attribute running at the end of the line.
  if (col <= kColumns) row.Blanks(col, kColumns + 1 - col, runAttr);
}

}  // namespace reader
