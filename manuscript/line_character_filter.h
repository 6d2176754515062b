#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manuscript/volume.h"

namespace reader {

// Tells from lines' stored bytes alone, without decoding them, that a line's text cannot hold
// a pattern. Every character of a decoded text comes from one stored byte, so a line whose text
// holds the pattern has, for each character of the pattern, a stored byte whose own text holds
// that character. The filter checks that for up to three of the pattern's characters that few
// lines of the volume hold (judged on a sample of it), 16 or 32 stored bytes at once, far
// cheaper than decoding them. Where it can only compare bytes with values one by one (without
// AVX2), it checks only characters that few byte values produce. For a pattern of characters
// that nearly every line holds it checks nothing.
class LineCharacterFilter {
 public:
  // For the texts UpperCaseLineReader gives (markup dropped, a to z upper-cased) of the lines
  // of the volume that are decoded with its phrase coding (all but literal lines).
  LineCharacterFilter(std::string_view pattern, const Volume& volume);
  // The same with the table look-ups of the processor's wider registers allowed or not.
  LineCharacterFilter(std::string_view pattern, const Volume& volume, bool wide);
  // Whether this processor has the wider table look-ups (x86-64 with AVX2).
  static bool WideLookUps();

  // Whether Sift can rule out any line.
  bool active() const { return checkCount_ > 0; }

  // Lines stored one after another, line k from starts[k] to starts[k + 1], at most
  // kMaxSiftLines lines and one text block in all: keep[k] becomes false only when line k's
  // text cannot hold the pattern. The bytes of a line may go on past its CR: more bytes never make
  // a line look as if it lacked a character.
  void Sift(const uint8_t* const* starts, size_t count, bool* keep) const;

  static constexpr size_t kMaxSiftLines = 64;
  static constexpr size_t kMaxChecks = 2;
  static constexpr size_t kMaxValues = 12;

 private:
  // The byte values whose texts hold one character of the pattern: as a list (when there are at
  // most kMaxValues of them), as a bitmap (bit v % 8 of member[v / 8]) and as the same bitmap in
  // rows for table look-ups (bit (v >> 4) & 7 of rows[v >> 7][v & 15]).
  struct Check {
    uint8_t values[kMaxValues];
    size_t count;
    uint8_t member[32];
    uint8_t rows[2][16];
  };
  void ChooseChecks(std::string_view pattern, const Volume& volume, bool anyCount);
  // Bit i of bits (bits[i / 8], bit i % 8) set when stored byte begin[i] is one of the values;
  // with table look-ups 32 bytes at once where the processor has them (wide), otherwise by
  // comparing 16 bytes at once with each value.
  static void MarkBytes(const Check& check, const uint8_t* begin, size_t size, uint8_t* bits,
                        bool wide);

  Check checks_[kMaxChecks] = {};
  size_t checkCount_ = 0;
  bool wide_;
};

}  // namespace reader
