#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace reader::soak {

struct SoakKey {
  uint8_t code = 0;
  bool extended = false;
  int polls = 0;  // keyboard tests the key stays hidden from (it comes during a long run)
  int rows = 0;   // not a key: the screen changes to this many rows
};

// A seeded, reproducible stream of keys as a user at the keyboard might press them, and worse:
// every character code, every extended key the terminal host delivers, long runs of the command
// keys, prompts typed full and beyond, walks through the menu, and now and then Ctrl-C.
class SoakKeys {
 public:
  explicit SoakKeys(uint64_t seed) : random_(seed) {}

  // Appends the next burst of keys (one or more) to keys.
  void NextBurst(std::vector<SoakKey>& keys);

  // The extended keys of the terminal host's key table, by scan code.
  static const std::vector<uint8_t>& ExtendedKeys();

 private:
  int Below(int count) { return static_cast<int>(random_() % static_cast<uint64_t>(count)); }
  SoakKey AnyCharacter();
  SoakKey AnyExtended();
  void Typed(std::vector<SoakKey>& keys, int count);
  void Repeated(std::vector<SoakKey>& keys, SoakKey key, int count);

  std::mt19937_64 random_;
};

}  // namespace reader::soak
