#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "volume/volume.h"

namespace reader {

// Tells from lines' stored bytes alone, without decoding them, that a line's text cannot hold
// a pattern. Every character of a decoded text comes from one stored byte, so a line whose text
// holds the pattern has, for each character of the pattern, a stored byte whose own text holds
// that character; and for each pair of adjacent characters, a byte whose text holds the pair, or
// a byte whose text ends with the pair's first character followed by one whose text starts with
// its second (or by bytes with no text, such as dropped markup, which are let through either
// way). The filter checks that for up to two characters or pairs of the pattern that few lines of
// the volume hold (judged on a sample of it), 16 or 32 stored bytes at once, far cheaper than
// decoding them. Where it can only compare bytes with values one by one (without SSSE3), it
// checks only characters, and only characters that few byte values produce. For a pattern that
// nearly every line could hold it checks nothing.
class LineCharacterFilter {
 public:
  // The instructions the stored bytes are looked at with, each level a superset of the one
  // before it.
  enum class Level : uint8_t {
    kPortable,  // a byte at a time
    kSse2,      // 16 bytes compared with each value at once
    kSsse3,     // 16 bytes looked up in tables at once: pairs too, and characters of any count
    kAvx2,      // the same look-ups 32 bytes at once
  };

  // For the texts UpperCaseLineReader gives (markup dropped, a to z upper-cased) of the lines
  // of the volume that are decoded with its phrase coding (all but literal lines).
  LineCharacterFilter(std::string_view pattern, const Volume& volume);
  // The same with no instructions above `highest` (nor above the processor's).
  LineCharacterFilter(std::string_view pattern, const Volume& volume, Level highest);
  // The highest level this processor has (and the build can use).
  static Level ProcessorLevel();

  // Whether Sift can rule out any line.
  bool active() const { return checkCount_ > 0; }

  // Lines stored one after another, line k from starts[k] to starts[k + 1], at most
  // kMaxSiftLines lines and one text block in all: gives the lines kept, bit k for line k, which
  // is clear only when line k's text cannot hold the pattern. The bytes of a line may go on past
  // its CR: more bytes never make a line look as if it lacked a character.
  uint64_t Sift(const uint8_t* const* starts, size_t count) const;

  static constexpr size_t kMaxSiftLines = 64;
  static constexpr size_t kMaxChecks = 2;
  static constexpr size_t kMaxValues = 12;

 private:
  // A set of byte values: as a list (when there are at most kMaxValues of them), as a bitmap
  // (bit v % 8 of member[v / 8]) and as the same bitmap in rows for table look-ups (bit
  // (v >> 4) & 7 of rows[v >> 7][v & 15]).
  struct ByteSet {
    uint8_t values[kMaxValues];
    size_t count;
    uint8_t member[32];
    uint8_t rows[2][16];
    void Add(uint8_t v);
    bool Has(uint8_t v) const { return (member[v / 8] >> (v % 8) & 1) != 0; }
  };
  // One character (pair false: the bytes whose texts hold it are `within`) or one pair of
  // adjacent characters (the bytes whose texts hold the pair, those that can end its first
  // character and those that can start its second).
  struct Check {
    ByteSet within;
    ByteSet ends;
    ByteSet starts;
    bool pair;
  };
  void ChooseChecks(std::string_view pattern, const Volume& volume, bool anyCount);
  // Bit i of bits (bits[i / 8], bit i % 8) set when the check holds at stored byte begin[i]:
  // the byte is in `within`, or for a pair, it starts the second character after a byte that
  // ends the first. With table look-ups 16 or 32 bytes at once at the levels that have them,
  // otherwise by comparing bytes with each value (characters only: pairs are checked only with
  // table look-ups).
  static void MarkBytes(const Check& check, const uint8_t* begin, size_t size, uint8_t* bits,
                        Level level);

  Check checks_[kMaxChecks] = {};
  size_t checkCount_ = 0;
  Level level_;
};

}  // namespace reader
