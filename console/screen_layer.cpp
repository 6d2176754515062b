/*
 * Draws on the text screen by writing character and attribute cells into video memory, and drives
 * the adapter and the cursor through BIOS video calls and CGA ports. Panels and boxes break down
 * into frames, strings and runs, and each cell written ends in a Put helper that first waits for a
 * retrace when snowCheck_ is set. DetectAdapter sets that flag and the segment from which the
 * cursor shape is chosen, so InitScreenLayer belongs before drawing and cursor calls. Popups form
 * a stack: opening one saves the cells and cursor beneath it, and closing restores the newest
 * first.
 */
#include "console/screen_layer.h"

#include <algorithm>

#include "host/cell_attribute.h"

namespace reader {

namespace {

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint16_t kCgaModePort = 0x3D8;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kHorizontalRetrace = 0x01;

struct FrameSet {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// Styles 1 and 2 are single and double lines, 3 has double verticals and 4 double horizontals. Any
// other style above 0 is itself the character for all six parts, cut to its low byte: 0x01DB draws
// with 219.
FrameSet FrameSetOf(uint16_t style) {
  switch (style) {
    case 0:
      return {32, 32, 32, 32, 32, 32};
    case 1:
      return {218, 191, 192, 217, 196, 179};
    case 2:
      return {201, 187, 200, 188, 205, 186};
    case 3:
      return {214, 183, 211, 189, 196, 186};
    case 4:
      return {213, 184, 212, 190, 205, 179};
    default: {
      const auto v = static_cast<uint8_t>(style & 0xFF);
      return {v, v, v, v, v, v};
    }
  }
}

// Cell number of (col, row) in video memory; a run goes on in row-major order.
int CellIndex(int col, int row) {
  return VideoMemory::IndexOf(col, row);
}

// The limit is one row's length, not the right edge: text that starts further right can still run
// on into the next row.
std::string_view Cut80(std::string_view text) {
  return text.substr(0, std::min<size_t>(80, text.size()));
}

}  // namespace

ScreenLayer::ScreenLayer(Host& host) : host_(host) {}

// ---------------------------------------------------------------------------------------------
// Start-up and adapter

void ScreenLayer::InitScreenLayer() {
  // Detection comes first because the cursor's start line below depends on videoSegment_.
  DetectAdapter();
  popups_.clear();
  cursorOnStart_ = videoSegment_ == kMonoSegment ? 12 : 6;
}

uint8_t ScreenLayer::GetBiosVideoMode() {
  BiosRegisters regs;
  regs.ax = 0x0F00;
  host_.pc.Int10(regs);
  return regs.al();
}

namespace {

// The three EGA/VGA probe calls; each tells whether the adapter answered it.
bool ProbeSaveRestoreState(PcHardware& pc) {
  BiosRegisters regs;
  regs.ax = 0x1C00;
  regs.cx = 0x0007;
  pc.Int10(regs);
  return regs.al() == 0x1C;
}

bool ProbeVideoAccess(PcHardware& pc) {
  BiosRegisters regs;
  regs.ax = 0x1200;
  regs.bx = 0x0032;
  pc.Int10(regs);
  return regs.al() == 0x12;
}

// CX goes in as 0xFFFF, a marker: a BIOS that knows the call overwrites it with its switch
// settings, so an unchanged CX means no answer.
bool ProbeEgaInformation(PcHardware& pc) {
  BiosRegisters regs;
  regs.ax = 0x1200;
  regs.bx = 0x0010;
  regs.cx = 0xFFFF;
  pc.Int10(regs);
  return regs.cx != 0xFFFF;
}

}  // namespace

// Stops at the first probe that answers, unlike InitConsoleFlags.
bool ScreenLayer::HasEgaOrVga() {
  if (ProbeSaveRestoreState(host_.pc)) return true;
  if (ProbeVideoAccess(host_.pc)) return true;
  return ProbeEgaInformation(host_.pc);
}

// Mode 7 is monochrome text and needs no retrace wait. In every other mode an adapter that answers
// none of the probes is handled as a CGA, with the wait on.
void ScreenLayer::DetectAdapter() {
  const uint8_t mode = GetBiosVideoMode();
  if (mode == 7) {
    videoSegment_ = kMonoSegment;
    snowCheck_ = false;
  } else {
    videoSegment_ = kColourSegment;
    snowCheck_ = !HasEgaOrVga();
  }
}

// Before DetectAdapter has run, this answers true from the default segment.
bool ScreenLayer::IsColourAdapter() const {
  return videoSegment_ == kColourSegment;
}

uint8_t ScreenLayer::MakeAttr(int fore, int back) {
  return MakeCellAttr(fore, back);
}

// Sets monoDisplay and the console's own snow flag, but leaves snowCheck_ and videoSegment_ to
// DetectAdapter. Here mode 7 does not switch the flag off; the probes alone decide.
void ScreenLayer::InitConsoleFlags() {
  monoDisplay = GetBiosVideoMode() == 7;
  // All three probes are made, in order, whatever the first ones answer.
  const bool first = ProbeSaveRestoreState(host_.pc);
  const bool second = ProbeVideoAccess(host_.pc);
  const bool third = ProbeEgaInformation(host_.pc);
  host_.console.checkSnow = !(first || second || third);
}

// The top attribute bit means either blinking or a bright background, and this selects the second.
// Class 2 is switched through the CGA mode port, class 3 through the BIOS; other classes are left
// alone.
void ScreenLayer::EnableBrightBackground(uint8_t adapterClass) {
  if (adapterClass == 2) {
    host_.pc.OutPort(kCgaModePort, 0x09);
  } else if (adapterClass == 3) {
    BiosRegisters regs;
    regs.ax = 0x1003;
    regs.bx = 0x0000;
    host_.pc.Int10(regs);
  }
}

void ScreenLayer::RestoreBlinking(uint8_t adapterClass) {
  if (adapterClass == 2) {
    // The same value as in EnableBrightBackground plus bit 0x20, which enables blinking.
    host_.pc.OutPort(kCgaModePort, 0x29);
  } else if (adapterClass == 3) {
    BiosRegisters regs;
    regs.ax = 0x1003;
    regs.bx = 0x0001;
    host_.pc.Int10(regs);
  }
}

// ---------------------------------------------------------------------------------------------
// Cell access; on a CGA each one waits for a display retrace.

void ScreenLayer::WaitRetrace() {
  if (!snowCheck_) return;
  for (;;) {
    const uint8_t status = host_.pc.InPort(kCgaStatusPort);
    // A vertical retrace lasts for many scan lines, so there is time for the access even when it
    // is already under way.
    if (status & kVerticalRetrace) return;
    if (status & kHorizontalRetrace) continue;  // a retrace under way may end too soon
    // The beam is in the visible part here, so this loop ends just as the next horizontal retrace
    // begins and the access gets its full length.
    while ((host_.pc.InPort(kCgaStatusPort) & kHorizontalRetrace) == 0) {
    }
    return;
  }
}

void ScreenLayer::PutCell(int index, uint8_t ch, uint8_t attr) {
  // One wait covers both the character and the attribute.
  WaitRetrace();
  host_.video.Put(index, ch, attr);
}

void ScreenLayer::PutCellChar(int index, uint8_t ch) {
  WaitRetrace();
  host_.video.PutChar(index, ch);
}

void ScreenLayer::PutCellAttr(int index, uint8_t attr) {
  WaitRetrace();
  host_.video.PutAttr(index, attr);
}

// ---------------------------------------------------------------------------------------------
// Cell writing

void ScreenLayer::WriteAttrString(int col, int row, uint8_t attr, std::string_view text) {
  // The position is worked out once and then counted up, so text past the last column continues in
  // the next row.
  const int start = CellIndex(col, row);
  for (size_t i = 0; i < text.size(); ++i) {
    PutCell(start + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }
}

void ScreenLayer::WriteChars(int col, int row, std::string_view text) {
  const int start = CellIndex(col, row);
  for (size_t i = 0; i < text.size(); ++i) {
    PutCellChar(start + static_cast<int>(i), static_cast<uint8_t>(text[i]));
  }
}

// Recolours cells and keeps their characters. A count of 256 becomes 0 and changes nothing, while
// -1 becomes 255.
void ScreenLayer::SetAttrRun(int col, int row, uint8_t attr, int count) {
  const int cells = count & 0xFF;  // the count is a byte
  const int start = CellIndex(col, row);
  for (int i = 0; i < cells; ++i) PutCellAttr(start + i, attr);
}

void ScreenLayer::WriteColoured(int col, int row, int fore, int back, std::string_view text) {
  WriteAttrString(col, row, MakeAttr(fore, back), Cut80(text));
}

void ScreenLayer::WriteCentred(int left, int right, int row, int fore, int back,
                               std::string_view text) {
  text = Cut80(text);
  const int width = right - left + 1;
  const int length = static_cast<int>(text.size());
  // An odd blank goes to the right: 7 characters in a width of 10 start at left + 1. Text that is
  // too long starts at left and may pass right.
  const int start = length >= width ? left : left + (width - length) / 2;
  WriteColoured(start, row, fore, back, text);
}

// Gives count characters for 1 to 80 but a single one for 81 to 255. The byte cut comes first, so
// 300 gives 44.
std::string ScreenLayer::RepeatChar(int count, char ch) {
  const int n = count & 0xFF;  // the count is a byte
  if (n == 0) return {};
  if (n > 80) return std::string(1, ch);
  return std::string(static_cast<size_t>(n), ch);
}

// Unlike RepeatChar this has no limit of 80: up to 255 characters, and 256 gives an empty string.
std::string ScreenLayer::FillString(char ch, int count) {
  return std::string(static_cast<size_t>(count & 0xFF), ch);
}

void ScreenLayer::FillAttrRect(int x1, int y1, int x2, int y2, int fore, int back) {
  const uint8_t attr = MakeAttr(fore, back);
  for (int row = y1; row <= y2; ++row) SetAttrRun(x1, row, attr, x2 - x1 + 1);
}

void ScreenLayer::ClearRect(int x1, int y1, int x2, int y2, int fore, int back) {
  // With x1 at least 1 this keeps the width within 80; beyond that RepeatChar would return just
  // one blank for the row.
  if (x2 > 80) x2 = 80;
  const uint8_t attr = MakeAttr(fore, back);
  const std::string blanks = RepeatChar(x2 - x1 + 1, ' ');
  for (int row = y1; row <= y2; ++row) WriteAttrString(x1, row, attr, blanks);
}

void ScreenLayer::FillBox(int x1, int y1, int x2, int y2, int fore, int back, char ch) {
  // Colours go first and characters second; WriteChars leaves the attributes set here untouched.
  FillAttrRect(x1, y1, x2, y2, fore, back);
  const std::string fill = RepeatChar(x2 - x1 + 1, ch);
  for (int row = y1; row <= y2; ++row) WriteChars(x1, row, fill);
}

void ScreenLayer::DrawFrame(int x1, int y1, int x2, int y2, int fore, int back, uint16_t style) {
  const FrameSet set = FrameSetOf(style);
  const uint8_t attr = MakeAttr(fore, back);
  const auto one = [](uint8_t c) { return std::string(1, static_cast<char>(c)); };
  // The corners are written separately, so the edge is two shorter than the frame: columns 1 to 10
  // need 8 characters.
  const std::string horizontal = RepeatChar(x2 - x1 - 1, static_cast<char>(set.horizontal));

  WriteAttrString(x1, y1, attr, one(set.topLeft));
  WriteAttrString(x1 + 1, y1, attr, horizontal);
  WriteAttrString(x2, y1, attr, one(set.topRight));
  // Only the rows between the corners; a frame two rows high has none.
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    WriteAttrString(x1, row, attr, one(set.vertical));
    WriteAttrString(x2, row, attr, one(set.vertical));
  }
  WriteAttrString(x1, y2, attr, one(set.bottomLeft));
  WriteAttrString(x1 + 1, y2, attr, horizontal);
  WriteAttrString(x2, y2, attr, one(set.bottomRight));
}

// The frame stands one column inside the cleared area on both sides, leaving a blank margin.
// Clearing has to come first, or it would wipe out the frame.
void ScreenLayer::DrawPanel(int x1, int y1, int x2, int y2, int fore, int back, uint16_t style) {
  ClearRect(x1, y1, x2, y2, fore, back);
  DrawFrame(x1 + 1, y1, x2 - 1, y2, fore, back, style);
}

// ---------------------------------------------------------------------------------------------
// Reading and saving cells: rows top to bottom, each left to right, character then attribute.

void ScreenLayer::SaveRect(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer) {
  // With no rows the buffer keeps its old contents and size.
  if (y1 > y2) return;
  const int width = std::max(0, x2 - x1 + 1);
  // Two bytes a cell: 10 columns by 3 rows take 60 bytes.
  buffer.resize(static_cast<size_t>(width) * static_cast<size_t>(y2 - y1 + 1) * 2);
  size_t at = 0;
  for (int row = y1; row <= y2; ++row) {
    const int start = CellIndex(x1, row);
    for (int i = 0; i < width; ++i) {
      WaitRetrace();
      const uint8_t ch = host_.video.CharAt(start + i);
      const uint8_t attr = host_.video.AttrAt(start + i);
      buffer[at++] = ch;
      buffer[at++] = attr;
    }
  }
}

// The buffer holds no dimensions, so the rectangle must be the one given to SaveRect; another
// width would shift the rows.
void ScreenLayer::RestoreRect(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& buffer) {
  if (y1 > y2) return;
  const int width = std::max(0, x2 - x1 + 1);
  size_t at = 0;
  for (int row = y1; row <= y2; ++row) {
    const int start = CellIndex(x1, row);
    // Stops at the end of a buffer that is too short, leaving the remaining cells as they are.
    for (int i = 0; i < width && at + 1 < buffer.size(); ++i, at += 2) {
      PutCell(start + i, buffer[at], buffer[at + 1]);
    }
  }
}

std::pair<uint8_t, uint8_t> ScreenLayer::ReadCell(int col, int row) {
  std::vector<uint8_t> cell;
  // A rectangle of one cell always fills exactly two bytes, so both reads below are in range.
  SaveRect(col, row, col, row, cell);
  return {cell[0], cell[1]};
}

uint8_t ScreenLayer::ReadCharAt(int col, int row) {
  return ReadCell(col, row).first;
}

// ---------------------------------------------------------------------------------------------
// Cursor

void ScreenLayer::GotoCell(int col, int row) {
  host_.console.GotoXY(col, row);
}

int ScreenLayer::CursorColumn() const {
  return host_.console.WhereX();
}

int ScreenLayer::CursorRow() const {
  return host_.console.WhereY();
}

namespace {

// The BIOS keeps a cursor position for each display page, so reading or placing the cursor needs
// the active page, returned in BH.
uint8_t ActivePage(PcHardware& pc) {
  BiosRegisters regs;
  regs.ax = 0x0F00;
  pc.Int10(regs);
  return regs.bh();
}

}  // namespace

CursorState ScreenLayer::ReadCursor() {
  const uint8_t page = ActivePage(host_.pc);
  BiosRegisters regs;
  regs.ax = 0x0300;
  regs.bx = static_cast<uint16_t>(page << 8);
  host_.pc.Int10(regs);
  // The BIOS counts from 0, with the row in the high byte of DX and the column in the low one:
  // 0x0409 becomes column 10, row 5.
  return CursorState{
      static_cast<uint8_t>((regs.dx & 0xFF) + 1), static_cast<uint8_t>((regs.dx >> 8) + 1),
      static_cast<uint8_t>((regs.cx >> 8) & 0x0F), static_cast<uint8_t>(regs.cx & 0x0F)};
}

void ScreenLayer::PlaceCursor(int col, int row) {
  const uint8_t page = ActivePage(host_.pc);
  BiosRegisters regs;
  regs.ax = 0x0200;
  regs.bx = static_cast<uint16_t>(page << 8);
  // The reverse of ReadCursor: column 10, row 5 gives 0x0409.
  regs.dx = static_cast<uint16_t>((((row - 1) & 0xFF) << 8) | ((col - 1) & 0xFF));
  host_.pc.Int10(regs);
}

void ScreenLayer::SetCursorShape(uint8_t start, uint8_t end) {
  BiosRegisters regs;
  regs.ax = 0x0100;
  regs.cx = static_cast<uint16_t>((start << 8) | end);
  host_.pc.Int10(regs);
}

void ScreenLayer::CursorOn() {
  // With the start line from InitScreenLayer this is a two-line bar, 12 to 13 on mono and 6 to 7
  // otherwise.
  SetCursorShape(cursorOnStart_, videoSegment_ == kMonoSegment ? 13 : 7);
}

void ScreenLayer::CursorOff() {
  // The start line lies after the end line and below the lines CursorOn uses, which leaves no bar
  // to show.
  SetCursorShape(14, 0);
}

// ---------------------------------------------------------------------------------------------
// Popups

void ScreenLayer::OpenPopup(int x1, int y1, int x2, int y2, int fore, int back, uint16_t style) {
  auto record = std::make_unique<PopupRecord>();
  // Cells and cursor must be read before DrawPanel overwrites the area.
  SaveRect(x1, y1, x2, y2, record->cells);
  // Corners are kept as bytes, so they must lie within 0 to 255 for ClosePopup to restore the same
  // place.
  record->x1 = static_cast<uint8_t>(x1);
  record->y1 = static_cast<uint8_t>(y1);
  record->x2 = static_cast<uint8_t>(x2);
  record->y2 = static_cast<uint8_t>(y2);
  const CursorState cursor = ReadCursor();
  record->cursorColumn = cursor.column;
  record->cursorRow = cursor.row;
  record->cursorStart = cursor.start;
  record->cursorEnd = cursor.end;
  popups_.push_back(std::move(record));
  DrawPanel(x1, y1, x2, y2, fore, back, style);
}

void ScreenLayer::ClosePopup() {
  if (popups_.empty()) return;
  // A reference into the top record, which is why pop_back has to come last.
  const PopupRecord& record = *popups_.back();
  RestoreRect(record.x1, record.y1, record.x2, record.y2, record.cells);
  PlaceCursor(record.cursorColumn, record.cursorRow);
  SetCursorShape(record.cursorStart, record.cursorEnd);
  popups_.pop_back();
}

}  // namespace reader
