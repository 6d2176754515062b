#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Normalizer2;
U_NAMESPACE_END

namespace reader {

// What one manuscript character, with the combining marks after it, becomes in code page 437.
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
  char32_t named = 0;  // the character a message about it names
};

// Maps characters to code page 437: a letter and the combining marks after it are composed
// first (Unicode NFC); then the glyph table, then (unless strict) the plain forms of
// typographic characters, canonical singletons (OHM SIGN to the Greek omega the table has) and
// Latin letters with diacritics that the code page lacks (to the longest composed part of
// their canonical decomposition that it has: U+01D6 to u with diaeresis, E with diaeresis to E),
// Latin letters that Unicode names as a form of a base letter without decomposing them (D with
// stroke, dotless i, barred o) to that letter, and Latin letters with a compatibility
// decomposition to the forms of its parts (long s to s, the ligature ij to ij).
class CharMapper {
 public:
  // cp437Source: the manuscript is read as code page 437, so every glyph stands for its own
  // byte (the bullet is not folded).
  CharMapper(bool strict, bool cp437Source);

  // The end of the unit that starts at chars[start]: the character and the combining marks
  // that compose with it.
  size_t ClusterEnd(std::u32string_view chars, size_t start) const;

  // One unit as ClusterEnd delimits it.
  MappedChar Map(std::u32string_view cluster) const;
  MappedChar Map(char32_t c) const { return Map(std::u32string_view(&c, 1)); }

 private:
  MappedChar MapSingle(char32_t c) const;
  bool FoldLatinLetter(std::u32string_view decomposed, MappedChar& mapped) const;
  bool FoldCompatibilityForm(char32_t c, MappedChar& mapped) const;
  std::u32string Normalized(const icu::Normalizer2& form, std::u32string_view text) const;

  bool strict_;
  bool cp437Source_;
  const icu::Normalizer2* nfc_;
  const icu::Normalizer2* nfd_;
  const icu::Normalizer2* nfkc_;
};

// The most combining marks one character carries: Unicode's stream-safe text format puts no
// more than 30 after a starter.
inline constexpr size_t kMaxCombiningMarks = 30;

// A byte that printers take as a control code (1 to 31 and 127).
inline bool IsPrinterControlByte(uint8_t b) {
  return (b >= 1 && b <= 31) || b == 127;
}

}  // namespace reader
