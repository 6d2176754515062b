#include "host/terminal/key_sequences.h"

#include <algorithm>

namespace reader {

void KeySequences::Add(std::string_view sequence, int code) {
  if (sequence.empty() || sequence.size() > UINT16_MAX) return;
  const bool bound = std::any_of(bindings_.begin(), bindings_.end(),
                                 [&](const Binding& b) { return SequenceOf(b) == sequence; });
  if (bound) return;
  bindings_.push_back({static_cast<uint32_t>(text_.size()), static_cast<uint16_t>(sequence.size()),
                       static_cast<int16_t>(code)});
  text_.append(sequence);
  starts_[static_cast<unsigned char>(sequence[0])] = true;
}

void KeySequences::AddApart(std::string_view sequence, int code) {
  const bool overlaps = std::any_of(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
    return SequenceOf(b).starts_with(sequence) || sequence.starts_with(SequenceOf(b));
  });
  if (!overlaps) Add(sequence, code);
}

KeySequences::Match KeySequences::Find(std::string_view input) const {
  Match match;
  if (input.empty() || !Starts(static_cast<unsigned char>(input[0]))) return match;
  for (const Binding& b : bindings_) {
    const std::string_view sequence = SequenceOf(b);
    if (input.starts_with(sequence)) {
      if (sequence.size() > match.length) {
        match.code = b.code;
        match.length = sequence.size();
      }
    } else if (sequence.size() > input.size() && sequence.starts_with(input)) {
      match.couldGrow = true;
    }
  }
  return match;
}

}  // namespace reader
