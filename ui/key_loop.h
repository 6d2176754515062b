#pragma once

#include <cstdint>

namespace reader {

struct Reader;

// The reader's main loop: one key at a time, dispatched on (extendedKey, upper-cased code), the
// status fields refreshed after every key. Returns after a plain Q.
void RunKeyLoop(Reader& r);

// Esc in the key loop: "  Quit? (Y/N) Y  " on the bottom row. Enter or Y restores the console
// and ends the program with exit code 0; Esc or N puts the bars back and returns.
void AskQuit(Reader& r);

// a to z become A to Z; every other code, extended scan codes included, is unchanged.
inline uint8_t UpperCaseKey(uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 0x20) : code;
}

}  // namespace reader
