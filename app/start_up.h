#pragma once

namespace reader {

struct Reader;

// The whole run: start the console layer and the timer, set the reader up, run the key loop,
// restore the console and end with exit code 0 (Console::Halt, which throws ProgramEnd). The
// host has started the console before.
void ProgramEntry(Reader& r);

// Prepares ReaderState from the header and the command line, clears the screen and shows the
// first page (or the contents menu of a volume with two or more sections, unless the options
// start past it).
void SetUpReader(Reader& r);

// The scheme from the header (colour adapters) or 0, then from the only command-line argument.
// A bad argument writes "Valid colours 0..18" to standard error and ends the program with exit
// code 2.
void ChooseStartScheme(Reader& r);

// Channel 0 of the interval timer: selects mode 2, and puts the step that selects mode 3 again at
// the head of the exit chain. Both keep the count of 65536.
void InitTimer(Reader& r);

}  // namespace reader
