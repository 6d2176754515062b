#pragma once

namespace reader {

struct Reader;

// The find command (F) and its repeat (R, with repeatSearch set): asks for the text and the
// scope unless repeating, searches the range line by line ignoring the case of a to z, and on
// a hit puts the hit line on row 12 (or on the first page) and marks the found characters in
// findAttr; a miss shows a message for 1.5 seconds. Returns with the reader screen complete.
void FindText(Reader& r);

}  // namespace reader
