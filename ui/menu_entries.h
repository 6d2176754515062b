#pragma once

#include <cstdint>
#include <string>

namespace reader {

struct Reader;

// Removes the blanks at the end of text; an all-blank text becomes empty.
void TrimTrailingBlanks(std::string& text);

// Trims the trailing blanks of every contents-menu entry in the header and returns the length
// of the longest entry (0 when there are none).
uint8_t WidestMenuEntry(Reader& r);

// Makes every menu entry as long as the widest one (padded with blanks, at most 40 characters)
// and sets menuWidth. Done once at start-up, so the section field always covers the same cells.
void PadMenuEntries(Reader& r);

}  // namespace reader
