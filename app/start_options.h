#pragma once

namespace reader {

struct Reader;

// What the run's options (Reader::options) change at start-up; with none of them each step does
// nothing.

// The start window: the saved position of a resumed run, or the line asked for (which wins),
// clamped as End clamps the last page. True when the start goes past the contents menu (a line
// asked for or found, a search to run).
bool PlaceStartWindow(Reader& r);
// Mouse events from now on, when asked for.
void StartMouse(Reader& r);
// With a position file: the position saved at every end of the program from now on (Q, the
// Quit prompt, Ctrl-C, a signal). A save that fails is reported on standard error once the
// terminal is given back.
void SavePositionAtEveryEnd(Reader& r);
// With a text to find: the search of the whole volume that F and Enter would run, on the first
// screen.
void RunStartSearch(Reader& r);

}  // namespace reader
