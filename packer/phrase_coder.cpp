// The fewest-bytes phrase coding of a line: a shortest path over the line's positions, where
// a step is one plain byte or one phrase of the table that matches there.
#include <array>
#include <vector>

#include "manuscript/phrase_table.h"
#include "packer/pack.h"

namespace reader {

namespace {

// The phrase codes grouped by their first character.
class PhraseIndex {
 public:
  PhraseIndex() {
    for (int c = kFirstPhraseCode; c <= kLastPhraseCode; ++c) {
      const PhraseSlot& slot = kPhraseTable[static_cast<size_t>(c - kFirstPhraseCode)];
      byFirst_[static_cast<uint8_t>(slot.chars[0])].push_back(static_cast<uint8_t>(c));
    }
  }
  const std::vector<uint8_t>& StartingWith(uint8_t b) const { return byFirst_[b]; }

 private:
  std::array<std::vector<uint8_t>, 256> byFirst_;
};

}  // namespace

std::string PhraseCodeLine(std::string_view line) {
  static const PhraseIndex index;
  const size_t n = line.size();
  // cost[i]: fewest bytes for line[i..]; step[i]: the code (or 0 for a plain byte) taken at i.
  std::vector<uint16_t> cost(n + 1, 0);
  std::vector<uint8_t> step(n + 1, 0);
  for (size_t i = n; i-- > 0;) {
    cost[i] = static_cast<uint16_t>(cost[i + 1] + 1);
    step[i] = 0;
    for (uint8_t code : index.StartingWith(static_cast<uint8_t>(line[i]))) {
      std::string_view phrase = kPhraseTable[code - kFirstPhraseCode].text();
      if (phrase.size() > n - i || line.substr(i, phrase.size()) != phrase) continue;
      auto through = static_cast<uint16_t>(cost[i + phrase.size()] + 1);
      if (through < cost[i] || (through == cost[i] && step[i] == 0 && phrase.size() > 1)) {
        cost[i] = through;
        step[i] = code;
      }
    }
  }
  std::string out;
  out.reserve(cost[0]);
  for (size_t i = 0; i < n;) {
    if (step[i] == 0) {
      out.push_back(line[i]);
      ++i;
    } else {
      out.push_back(static_cast<char>(step[i]));
      i += kPhraseTable[step[i] - kFirstPhraseCode].length;
    }
  }
  return out;
}

}  // namespace reader
