// The fewest-bytes phrase coding of a line: a shortest path over the line's positions, where
// a step is one plain byte or one phrase of the table that matches there. The phrases are
// held in a trie, so the phrases matching at a position are found in one walk of at most five
// steps.
#include "packer/phrase_coder.h"

#include <array>
#include <vector>

#include "volume/phrase_table.h"

namespace reader {

namespace {

class PhraseTrie {
 public:
  PhraseTrie() {
    symbol_.fill(kNoSymbol);
    nodes_.emplace_back();
    for (int c = kFirstPhraseCode; c <= kLastPhraseCode; ++c) {
      const PhraseSlot& slot = kPhraseTable[static_cast<size_t>(c - kFirstPhraseCode)];
      size_t node = 0;
      for (char ch : slot.text()) {
        auto b = static_cast<uint8_t>(ch);
        if (symbol_[b] == kNoSymbol) symbol_[b] = symbolCount_++;
        if (nodes_[node].child[symbol_[b]] == 0) {
          // Grow first: the new node may move the vector.
          auto next = static_cast<int16_t>(nodes_.size());
          nodes_.emplace_back();
          nodes_[node].child[symbol_[b]] = next;
        }
        int16_t child = nodes_[node].child[symbol_[b]];
        node = static_cast<size_t>(child);
      }
      nodes_[node].code = static_cast<uint8_t>(c);
    }
  }

  // Calls visit(length, code) for every phrase that starts at line[i].
  template <typename Visit>
  void Matches(std::string_view line, size_t i, Visit visit) const {
    size_t node = 0;
    for (size_t length = 1; i + length <= line.size() && length <= 5; ++length) {
      uint8_t s = symbol_[static_cast<uint8_t>(line[i + length - 1])];
      if (s == kNoSymbol) return;
      int16_t child = nodes_[node].child[s];
      if (child == 0) return;
      node = static_cast<size_t>(child);
      if (nodes_[node].code != 0) visit(length, nodes_[node].code);
    }
  }

 private:
  static constexpr uint8_t kNoSymbol = 0xFF;
  static constexpr int kMaxSymbols = 32;
  struct Node {
    std::array<int16_t, kMaxSymbols> child{};
    uint8_t code = 0;
  };
  std::array<uint8_t, 256> symbol_;
  uint8_t symbolCount_ = 0;
  std::vector<Node> nodes_;
};

}  // namespace

std::string PhraseCodeLine(std::string_view line) {
  static const PhraseTrie trie;
  const size_t n = line.size();
  // cost[i]: fewest bytes for line[i..]; step[i]: the code (or 0 for a plain byte) taken at i.
  std::vector<uint16_t> cost(n + 1, 0);
  std::vector<uint8_t> step(n + 1, 0);
  std::vector<uint8_t> stepLength(n + 1, 1);
  for (size_t i = n; i-- > 0;) {
    cost[i] = static_cast<uint16_t>(cost[i + 1] + 1);
    step[i] = 0;
    stepLength[i] = 1;
    trie.Matches(line, i, [&](size_t length, uint8_t code) {
      auto through = static_cast<uint16_t>(cost[i + length] + 1);
      if (through < cost[i] || (through == cost[i] && step[i] == 0)) {
        cost[i] = through;
        step[i] = code;
        stepLength[i] = static_cast<uint8_t>(length);
      }
    });
  }
  std::string out;
  out.reserve(cost[0]);
  for (size_t i = 0; i < n; i += stepLength[i])
    out.push_back(step[i] == 0 ? line[i] : static_cast<char>(step[i]));
  return out;
}

}  // namespace reader
