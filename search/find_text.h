#pragma once

#include <cstdint>

namespace reader {

struct Reader;

// The find command (F) and its repeat (R, with repeatSearch set): asks for the text and the
// scope unless repeating, searches the range line by line ignoring the case of a to z, and on
// a hit puts the hit line on row 12 (or on the first page) and marks the found characters in
// findAttr; a miss shows a message for 1.5 seconds. Returns with the reader screen complete.
void FindText(Reader& r);
// FindText after its questions: the search for searchPattern over searchFirst..searchLast (from
// resumeLine when repeating), the hit placed and marked, or the failure message.
void RunSearch(Reader& r);

// The progress of a search at searchLine over rangeFirst..rangeLast in whole per cent: the
// lines before searchLine over the lines of the range, rounded half away from zero. The
// subtraction is 16-bit unsigned like the range fields; a meaningless result (a repeat search
// that starts before rangeFirst) is kept to three digits.
uint16_t SearchPercentage(uint16_t searchLine, uint16_t rangeFirst, uint16_t rangeLast);

}  // namespace reader
