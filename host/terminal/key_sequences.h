#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// The key sequences a terminal sends, each with its key's code, and the longest of them that
// begins some input. The first binding of a sequence counts.
class KeySequences {
 public:
  // Binds sequence to code; a sequence that is empty or bound already adds nothing.
  void Add(std::string_view sequence, int code);
  // Adds sequence only where it stands apart from every binding: none equals it, begins it or
  // is begun by it (a fallback form that must not shadow or split one of the entry's keys).
  void AddApart(std::string_view sequence, int code);

  struct Match {
    int code = 0;            // the key of the longest sequence that begins the input, or 0
    size_t length = 0;       // its length
    bool couldGrow = false;  // the whole input begins a longer sequence: more may be coming
  };
  Match Find(std::string_view input) const;

  // Whether a sequence begins with this byte: any other byte is a character on its own.
  bool Starts(unsigned char byte) const { return starts_[byte]; }

 private:
  // A sequence as its place in text_; kept small, since an entry names a few hundred keys.
  struct Binding {
    uint32_t at;
    uint16_t length;
    int16_t code;
  };
  std::string_view SequenceOf(const Binding& b) const { return {text_.data() + b.at, b.length}; }

  std::string text_;  // every sequence, one after the other
  std::vector<Binding> bindings_;
  bool starts_[256] = {};
};

}  // namespace reader
