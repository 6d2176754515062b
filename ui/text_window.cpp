/*
 * Draws the reading screen from the volume's header and the run-time state. DrawBars writes the
 * fixed texts and ends with DrawStatus, which writes over its own fields only, so a change of
 * position needs no new bars. LineDown scrolls the rows already shown and draws just the one that
 * came free, while RedrawText draws them all.
 */
#include "ui/text_window.h"

#include <string>

#include "console/number_to_text.h"
#include "console/round_half_away.h"
#include "ui/reader.h"
#include "volume/draw_text_row.h"

namespace reader {

namespace {

constexpr int kTitleWidth = 64;
constexpr int kOutputFieldWidth = 19;
constexpr char kSectionSign = '\x15';
constexpr char kUpArrow = '\x18';
constexpr char kDownArrow = '\x19';

std::string_view OutputField(const ManuscriptHeader& header) {
  if (header.offersPrinting() && header.offersSendToFile()) return "<P>rint, <T>o file,";
  if (header.offersPrinting()) return "<P>rint, ";
  if (header.offersSendToFile()) return "<T>o file,";
  return "";
}

int TextRows(const ReaderState& s) {
  // The two bars take a row each, so 25 screen rows leave 23 for text.
  return s.screenRows - 2;
}

}  // namespace

std::string TopBarCommands(const ManuscriptHeader& header) {
  return header.menuEntryCount() > 0 ? " <I>nfo, <M>enu " : "         <I>nfo ";
}

std::string BottomBarText(const ManuscriptHeader& header) {
  std::string bottom = " L: ";
  bottom += ScreenLayer::FillString(' ', 10);
  bottom += kUpArrow;
  bottom += '/';
  bottom += kDownArrow;
  bottom += ", PgUp/Dn,Hm,End, <F>ind, <R>epeat, ";
  std::string output(OutputField(header));
  // The fixed width keeps the bar at 80 characters whichever commands are offered: 53 before this
  // field, 19 in it and 8 after it.
  output.resize(kOutputFieldWidth, ' ');
  bottom += output;
  bottom += " <Q>uit ";
  return bottom;
}

void DrawBars(Reader& r) {
  const ManuscriptHeader& header = r.volume.header;
  const ReaderState& s = r.state;

  std::string top = header.shortTitle();
  top.resize(kTitleWidth, ' ');
  top += TopBarCommands(header);
  r.screen.WriteAttrString(1, 1, s.barAttr, top);

  WriteCentredText(r, 1, 80, s.screenRows, s.barAttr, BottomBarText(header));

  DrawStatus(r);
}

void DrawStatus(Reader& r) {
  const ManuscriptHeader& header = r.volume.header;
  const ReaderState& s = r.state;

  // topIndex counts the lines above the window: with 100 above and 23 text rows, the last visible
  // line is 123. The limit below covers a volume that ends inside the window.
  int lastVisibleLine = s.topIndex + TextRows(s);
  if (lastVisibleLine > s.lineCount) lastVisibleLine = s.lineCount;
  // Division first, then the scaling; a half is rounded away from zero.
  const double share = static_cast<double>(lastVisibleLine) / static_cast<double>(s.lineCount);
  const auto percentage = static_cast<uint16_t>(RoundHalfAway(share * 100.0));
  std::string status = NumberToText(static_cast<uint16_t>(lastVisibleLine), 5);
  status += NumberToText(percentage, 4);
  status += '%';
  r.screen.WriteAttrString(4, s.screenRows, s.barAttr, status);

  const int entries = header.menuEntryCount();
  if (entries == 0) return;
  int k = 1;
  while (k < entries && header.sectionStart(k + 1) <= s.topLine) ++k;
  std::string field;
  field += kSectionSign;
  field += '-';
  field += header.menuEntry(k);
  // Nothing around the field is erased, so the entries need the equal length that PadMenuEntries
  // gives them. At most 40 characters plus the two added here fit the 42 columns.
  WriteCentredText(r, 23, 64, 1, s.barAttr, field);
}

void RedrawText(Reader& r) {
  ReaderState& s = r.state;
  for (int row = 2; row <= s.screenRows - 1; ++row) {
    // Row 2 gets line topIndex + 1, which is topLine.
    DrawTextRow(r.volume, s, r.screen, static_cast<uint16_t>(s.topIndex + row - 1),
                static_cast<uint8_t>(row));
  }
}

void ScrollTextRows(Reader& r, bool insert) {
  Console& console = r.host.console;
  // The window limits the shift to the text rows, and position 1, 1 inside it is screen row 2.
  console.SetWindow(1, 2, 80, r.state.screenRows - 1);
  console.GotoXY(1, 1);
  if (insert) {
    console.InsLine();
  } else {
    console.DelLine();
  }
  console.ResetWindow();
}

void LineDown(Reader& r) {
  ReaderState& s = r.state;
  if (s.topIndex + TextRows(s) >= s.lineCount) return;
  ScrollTextRows(r, false);
  ++s.topLine;
  ++s.topIndex;
  // topIndex already includes the step, so this is the line that has just come into view.
  DrawTextRow(r.volume, s, r.screen, static_cast<uint16_t>(s.topIndex + TextRows(s)),
              static_cast<uint8_t>(s.screenRows - 1));
}

void ClearBottomRow(Reader& r) {
  r.screen.WriteAttrString(1, r.state.screenRows, r.state.textAttr,
                           ScreenLayer::FillString(' ', 80));
}

void WriteAtCursor(Reader& r, std::string_view text) {
  const int x = r.screen.CursorColumn();
  const int y = r.screen.CursorRow();
  r.screen.WriteAttrString(x, y, r.host.console.consoleAttr, text);
  r.screen.GotoCell(x + static_cast<int>(text.size()), y);
}

void WriteCentredText(Reader& r, int left, int right, int row, uint8_t attr,
                      std::string_view text) {
  const int width = right - left + 1;
  const int length = static_cast<int>(text.size());
  // An odd spare column goes to the right: 39 characters in columns 23 to 64 start at column 24,
  // with one blank before and two after.
  const int col = length >= width ? left : left + (width - length) / 2;
  r.screen.WriteAttrString(col, row, attr, text);
}

}  // namespace reader
