#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell_style.h"
#include "host/terminal/terminal_description.h"

namespace reader {

// How a cell is drawn: its rendition, in the terminal's line-drawing set or not.
struct Pen : Rendition {
  bool altCharset = false;  // the terminal's line-drawing set

  friend bool operator==(const Pen&, const Pen&) = default;
};

// What a cell shows: one column, up to 3 bytes of UTF-8.
struct GlyphText {
  char text[3] = {' ', 0, 0};
  uint8_t length = 1;
  std::string_view Text() const { return {text, length}; }
};

// One cell as the output draws it: its glyph and its pen, indexes into the glyph texts and the
// pens given with the frame. Cells that look alike compare equal by `key`.
struct DrawnCell {
  uint32_t key = 0;
  uint16_t pen = 0;
  uint8_t glyph = ' ';
};

// The drawing on a terminal through its terminfo strings: keeps a grid of what the terminal
// shows, sends only the cells that differ from it, moves rows with the scroll region where
// rows moved, switches only the attributes that change, and sends each frame in one write.
class TerminalOutput {
 public:
  explicit TerminalOutput(int fd) : fd_(fd) {}

  // Reads the terminal's strings and forgets what it shows; the next frame clears it first.
  // screenRows x screenColumns: the frames' size; terminalRows x terminalColumns: the
  // terminal's.
  void Start(const TerminalDescription& description, int screenRows, int screenColumns,
             int terminalRows, int terminalColumns);
  // The terminal's size changed. Where it is wider than the frame, every erase is in the
  // terminal's default colours, so that the columns beyond the frame stay blank in them.
  void SetTerminalSize(int rows, int columns) {
    terminalRows_ = rows;
    terminalColumns_ = columns;
  }
  // The terminal's contents are unknown (after a resize or a suspend): the next frame clears it.
  void Forget() { clear_ = true; }

  // Makes the terminal show `cells` (rows x columns, row by row) drawn with `pens` and `glyphs`,
  // with the cursor at row, column (0-based) when visible.
  void Draw(const std::vector<DrawnCell>& cells, const Pen* pens, const GlyphText* glyphs,
            int cursorRow, int cursorColumn, bool visible);
  // Clears the terminal and writes `text` at row, column.
  void DrawNotice(int row, int column, std::string_view text);
  // Bytes that go out before the next frame, in its write (the terminal's modes).
  void Prefix(std::string_view bytes);
  // Sends bytes now, behind what is waiting.
  void Send(std::string_view bytes);
  // Leaves the terminal as a program would find it: normal attributes, the whole screen as the
  // scroll region, the cursor shown at the bottom left (on an erased bottom row when asked);
  // then modesOff, and the cursor moved to cursorRow, cursorColumn where given (0-based).
  void Finish(bool eraseBottomRow, std::string_view modesOff = {}, int cursorRow = -1,
              int cursorColumn = -1);
  // What Finish sends from any state of the terminal (the pen and the scroll region unknown),
  // without the modes: for a crash, which cannot ask.
  std::string Ending(bool eraseBottomRow) const;

  // The erased look of a cell: a blank with this background.
  static uint32_t BlankKey(int background) {
    return kBlankFlag | static_cast<uint32_t>(background + 1);
  }
  static constexpr uint32_t kBlankFlag = 0x80000000u;

 private:
  struct Strings {
    std::string clear, ed, cup, hpa, cr, lf, csr, ind, indn, ri, rin, el, sgr0, bold, smul, rev,
        blink, smacs, rmacs, setaf, setab, setf, setb, civis, cnorm, smir, rmir, ich1, ich;
    bool bce = false;
    bool clearResets = false;      // clear is a full reset of the terminal
    bool lastColumnWraps = false;  // writing the bottom-right cell would scroll
  };

  void Reset();
  void Append(std::string_view text);
  void AppendSgr(const std::string& sequence);
  void SetPen(const Pen& pen);
  void MoveTo(int row, int column);
  void ShowCursor(bool visible);
  void Scroll(const std::vector<DrawnCell>& cells);
  void ScrollRegion(int top, int bottom, int by, const std::vector<DrawnCell>& cells);
  void DrawRow(const std::vector<DrawnCell>& cells, int row);
  void Put(const DrawnCell& cell, int row, int column);
  void PutCorner(const DrawnCell& cell, int row, int column);
  void Write(const DrawnCell& cell, int row, int column);
  void ClearScreen(const DrawnCell* sample);
  uint32_t ErasedKey() const;
  bool Erasable(const DrawnCell& cell) const;
  // The pen to erase with: sample's where it is a blank and the terminal no wider than the frame.
  void SetErasePen(const DrawnCell& sample);
  void Flush();

  std::string Address(int row, int column) const;
  std::string Column(int column) const;
  const std::string& Colour(bool background, int colour);

  int fd_;
  Strings s_;
  bool ansiAddress_ = false;    // cup and hpa are the ANSI forms, written without tparm
  std::string colours_[2][16];  // setaf and setab strings as first needed
  const Pen* pens_ = nullptr;   // of the frame being drawn
  const GlyphText* glyphs_ = nullptr;
  const DrawnCell* cells_ = nullptr;
  int rows_ = 0, columns_ = 0;
  int terminalRows_ = 0, terminalColumns_ = 0;
  std::vector<uint32_t> shown_;  // the keys of the cells on the terminal, or kUnknown
  bool clear_ = true;
  Pen pen_;
  bool penKnown_ = false;
  int row_ = -1, column_ = -1;  // the cursor, -1 when not known
  int regionTop_ = -1, regionBottom_ = -1;
  int cursorShown_ = -1;
  bool lastWasSgr_ = false;
  std::string out_;
};

}  // namespace reader
