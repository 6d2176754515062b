#include "host/terminal/key_sequences.h"

#include <algorithm>

namespace reader {

void KeySequences::Add(std::string_view sequence, int code) {
  // A sequence bound already may be bound again: behind the bindings equal to it, so that Find
  // takes the first bound.
  if (sequence.empty() || sequence.size() > UINT16_MAX) return;
  const auto at =
      std::upper_bound(bindings_.begin(), bindings_.end(), sequence,
                       [this](std::string_view s, const Binding& b) { return s < SequenceOf(b); });
  bindings_.insert(at, {static_cast<uint32_t>(text_.size()), static_cast<uint16_t>(sequence.size()),
                        static_cast<int16_t>(code)});
  text_.append(sequence);
  starts_[static_cast<unsigned char>(sequence[0])] = true;
}

void KeySequences::AddApart(std::string_view sequence, int code) {
  // Two sequences overlap where the shorter begins the longer: a bound one begins this one (or
  // equals it), or this one begins a longer bound one.
  const Match match = Find(sequence);
  if (match.length == 0 && !match.couldGrow) Add(sequence, code);
}

// The bindings are sorted by their sequences, so the ones that begin with a prefix of the input
// stand together from the first that is not below that prefix, and each longer prefix's stand
// within them. The input is taken a byte further while some sequence begins with it: a few
// steps, however long the input (a paste) is.
KeySequences::Match KeySequences::Find(std::string_view input) const {
  Match match;
  if (input.empty() || !Starts(static_cast<unsigned char>(input[0]))) return match;
  const auto below = [this](const Binding& b, std::string_view s) { return SequenceOf(b) < s; };
  auto from = bindings_.begin();
  for (size_t length = 1; length <= input.size(); ++length) {
    const std::string_view prefix = input.substr(0, length);
    from = std::lower_bound(from, bindings_.end(), prefix, below);
    if (from == bindings_.end() || !SequenceOf(*from).starts_with(prefix)) return match;
    if (SequenceOf(*from).size() == length) {  // of equal ones the first bound
      match.code = from->code;
      match.length = length;
    }
  }
  // Some sequence begins with the whole input: more may be coming where one is longer.
  while (from != bindings_.end() && SequenceOf(*from).size() == input.size()) ++from;
  match.couldGrow = from != bindings_.end() && SequenceOf(*from).starts_with(input);
  return match;
}

}  // namespace reader
