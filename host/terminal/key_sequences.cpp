#include "host/terminal/key_sequences.h"

#include <algorithm>

namespace reader {

void KeySequences::Add(std::string_view sequence, int code) {
  // A sequence bound already may be bound again: Find takes the first of equal length.
  if (sequence.empty() || sequence.size() > UINT16_MAX) return;
  bindings_.push_back({static_cast<uint32_t>(text_.size()), static_cast<uint16_t>(sequence.size()),
                       static_cast<int16_t>(code)});
  text_.append(sequence);
  starts_[static_cast<unsigned char>(sequence[0])] = true;
}

void KeySequences::AddApart(std::string_view sequence, int code) {
  // Two sequences overlap where the shorter begins the longer.
  const bool overlaps = std::any_of(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
    const std::string_view bound = SequenceOf(b);
    return bound.substr(0, sequence.size()) == sequence.substr(0, bound.size());
  });
  if (!overlaps) Add(sequence, code);
}

KeySequences::Match KeySequences::Find(std::string_view input) const {
  Match match;
  if (input.empty() || !Starts(static_cast<unsigned char>(input[0]))) return match;
  for (const Binding& b : bindings_) {
    const std::string_view sequence = SequenceOf(b);
    if (input.starts_with(sequence)) {
      if (sequence.size() > match.length) {  // of equal ones the first bound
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
