#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

struct Reader;
class ManuscriptHeader;

// The reader screen: the top bar on row 1, text rows 2 to screenRows - 1, the bottom bar on
// row screenRows.

// Draws both bars completely, then the status fields.
void DrawBars(Reader& r);
// The bars' fixed texts: the top bar's command piece (columns 65 to 80) and the whole bottom
// bar (80 characters, at column 1) before the status field is written over it.
std::string TopBarCommands(const ManuscriptHeader& header);
std::string BottomBarText(const ManuscriptHeader& header);
// The last line on screen with its percentage of the volume (bottom bar, columns 4 to 13), and
// the current section's entry centred in columns 23 to 64 of the top bar.
void DrawStatus(Reader& r);
// Draws every text row from topLine on.
void RedrawText(Reader& r);
// Moves the text rows one row down (insert) or up; the row that comes free is blank in
// consoleAttr and left for the caller to draw. The bars never move.
void ScrollTextRows(Reader& r, bool insert);
// One line forward, if the last line of the volume is not yet on screen.
void LineDown(Reader& r);
// 80 blanks in textAttr on the bottom row.
void ClearBottomRow(Reader& r);
// Writes text at the cursor in consoleAttr and moves the cursor behind it.
void WriteAtCursor(Reader& r, std::string_view text);
// Writes text centred between columns left and right of row (from left when it does not fit;
// never cut).
void WriteCentredText(Reader& r, int left, int right, int row, uint8_t attr, std::string_view text);

}  // namespace reader
