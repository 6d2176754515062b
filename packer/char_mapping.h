#pragma once

#include <cstdint>
#include <string>

namespace reader {

// What one manuscript character becomes in code page 437.
struct MappedChar {
  enum class Kind {
    kByte,        // `bytes` holds the one byte of the table
    kFolded,      // `bytes` holds the plain form (empty: the character is dropped)
    kReserved,    // its byte is a markup code, TAB or CR, which text cannot carry
    kControl,     // a control character
    kUnmappable,  // no code page 437 form
  };
  Kind kind;
  std::string bytes;
};

// Maps characters to code page 437: the glyph table first, then (unless strict) the plain
// forms of typographic characters and of accented letters that the code page lacks.
class CharMapper {
 public:
  // cp437Source: the manuscript is read as code page 437, so every glyph stands for its own
  // byte (the bullet is not folded).
  CharMapper(bool strict, bool cp437Source) : strict_(strict), cp437Source_(cp437Source) {}

  MappedChar Map(char32_t c) const;

 private:
  bool strict_;
  bool cp437Source_;
};

// A byte that printers take as a control code (1 to 31 and 127).
inline bool IsPrinterControlByte(uint8_t b) {
  return (b >= 1 && b <= 31) || b == 127;
}

// The letter that `base` followed by the combining mark `mark` composes to (for the letters
// that code page 437 has or folds), or 0.
char32_t ComposeWithMark(char32_t base, char32_t mark);

// "U+2665 BLACK HEART SUIT" (the name where this program knows it, else "U+2665").
std::string DescribeCharacter(char32_t c);

}  // namespace reader
