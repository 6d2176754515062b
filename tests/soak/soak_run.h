#pragma once

#include <cstdint>
#include <string>

#include "host/pc_hardware.h"
#include "tests/soak/soak_volumes.h"

namespace reader::soak {

struct SoakSetting {
  Adapter adapter = Adapter::kVga;
  int rows = 25;
  // Now and then the screen changes its height (25 to 255 rows), also in the middle of a
  // dialogue, a box or a run.
  bool resizes = false;
};

struct SoakTally {
  long keys = 0;       // keys the program took
  long waits = 0;      // key waits checked
  long loopWaits = 0;  // of them in the key loop, with the whole screen checked
  long runs = 0;       // program runs (each ends, or waits past its script)
  long ends = 0;       // runs the program ended itself (Q, Esc and yes, Ctrl-C)
};

// Runs the reader on the headless host over seeded random keys until `keys` keys were taken,
// starting the program again whenever it ends. After every key it checks the window's
// invariants, and whenever the key loop waits, every cell of both bars and the text rows.
// Returns the first fault found, with what reproduces it; empty when there was none.
std::string Soak(const SoakVolume& volume, SoakSetting setting, uint64_t seed, long keys,
                 SoakTally& tally);

}  // namespace reader::soak
