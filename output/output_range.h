#pragma once

namespace reader {

struct Reader;

// " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S " on the bottom row. Sets
// rangeFirst and rangeLast (Enter is S; S without sections is W; C the lines in the window) and
// cancelKey (27 for Esc, which leaves the range alone; else 0), then draws the bars again.
void ChooseOutputRange(Reader& r);

}  // namespace reader
