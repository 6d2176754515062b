#pragma once

namespace reader {

struct Reader;

// The reader's main loop: one key at a time, dispatched on (extendedKey, upper-cased code), the
// status fields refreshed after every key. Returns after a plain Q.
void RunKeyLoop(Reader& r);

// Esc in the key loop: "  Quit? (Y/N) Y  " on the bottom row. Enter or Y restores the console
// and ends the program with exit code 0; Esc or N puts the bars back and returns.
void AskQuit(Reader& r);

}  // namespace reader
