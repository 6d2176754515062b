#include "host/terminal/key_sequences.h"

#include <algorithm>

namespace reader {

void KeySequences::Add(std::string_view sequence, int code) {
  if (sequence.empty()) return;
  const bool bound = std::any_of(bindings_.begin(), bindings_.end(),
                                 [&](const Binding& b) { return b.sequence == sequence; });
  if (bound) return;
  bindings_.push_back({std::string(sequence), code});
  starts_[static_cast<unsigned char>(sequence[0])] = true;
}

void KeySequences::AddApart(std::string_view sequence, int code) {
  const bool overlaps = std::any_of(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
    return b.sequence.starts_with(sequence) || sequence.starts_with(b.sequence);
  });
  if (!overlaps) Add(sequence, code);
}

KeySequences::Match KeySequences::Find(std::string_view input) const {
  Match match;
  if (input.empty() || !Starts(static_cast<unsigned char>(input[0]))) return match;
  for (const Binding& b : bindings_) {
    if (input.starts_with(b.sequence)) {
      if (b.sequence.size() > match.length) {
        match.code = b.code;
        match.length = b.sequence.size();
      }
    } else if (b.sequence.size() > input.size() && b.sequence.starts_with(input)) {
      match.couldGrow = true;
    }
  }
  return match;
}

}  // namespace reader
