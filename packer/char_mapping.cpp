#include "packer/char_mapping.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "host/cp437.h"
#include "manuscript/line_codes.h"

namespace reader {

namespace {

struct Fold {
  char32_t c;
  std::string_view plain;  // empty: dropped
};

// Sorted by code point.
constexpr Fold kFolds[] = {
    {0x00A9, "(c)"},  {0x00AD, ""},     {0x00AE, "(R)"}, {0x00C0, "A"},  {0x00C1, "A"},
    {0x00C2, "A"},    {0x00C3, "A"},    {0x00C8, "E"},   {0x00CA, "E"},  {0x00CD, "I"},
    {0x00CE, "I"},    {0x00D3, "O"},    {0x00D4, "O"},   {0x00D5, "O"},  {0x00D7, "x"},
    {0x00D8, "O"},    {0x00DA, "U"},    {0x00DB, "U"},   {0x00E3, "a"},  {0x00F5, "o"},
    {0x00F8, "o"},    {0x0152, "OE"},   {0x0153, "oe"},  {0x2000, " "},  {0x2001, " "},
    {0x2002, " "},    {0x2003, " "},    {0x2004, " "},   {0x2005, " "},  {0x2006, " "},
    {0x2007, " "},    {0x2008, " "},    {0x2009, " "},   {0x200A, " "},  {0x200B, ""},
    {0x200C, ""},     {0x200D, ""},     {0x2010, "-"},   {0x2011, "-"},  {0x2012, "-"},
    {0x2013, "-"},    {0x2014, "--"},   {0x2015, "--"},  {0x2018, "'"},  {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},    {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""},
    {0x201F, "\""},   {0x2022, "\xF9"}, {0x2026, "..."}, {0x202F, " "},  {0x2032, "'"},
    {0x2033, "\""},   {0x2039, "<"},    {0x203A, ">"},   {0x205F, " "},  {0x20AC, "EUR"},
    {0x2122, "(TM)"}, {0x2212, "-"},    {0xFEFF, ""},
};

bool IsReservedByte(int b) {
  return IsMarkupCode(static_cast<uint8_t>(b)) || b == kTabCode || b == kLineEnd;
}

bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

struct Composition {
  char32_t base;
  char32_t mark;
  char32_t letter;
};

constexpr Composition kCompositions[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3},
    {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5}, {'C', 0x0327, 0x00C7}, {'E', 0x0300, 0x00C8},
    {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA}, {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE},
    {'N', 0x0303, 0x00D1}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4}, {'O', 0x0303, 0x00D5},
    {'O', 0x0308, 0x00D6}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB}, {'U', 0x0308, 0x00DC},
    {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2}, {'a', 0x0303, 0x00E3},
    {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5}, {'c', 0x0327, 0x00E7}, {'e', 0x0300, 0x00E8},
    {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA}, {'e', 0x0308, 0x00EB}, {'i', 0x0300, 0x00EC},
    {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE}, {'i', 0x0308, 0x00EF}, {'n', 0x0303, 0x00F1},
    {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4}, {'o', 0x0303, 0x00F5},
    {'o', 0x0308, 0x00F6}, {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA}, {'u', 0x0302, 0x00FB},
    {'u', 0x0308, 0x00FC}, {'y', 0x0308, 0x00FF},
};

struct Name {
  char32_t c;
  std::string_view name;
};

// Names of the characters this program reports: controls, the glyphs of the control bytes,
// and the common typographic characters that code page 437 lacks. Sorted by code point.
constexpr Name kNames[] = {
    {0x0000, "NULL"},
    {0x0007, "BELL"},
    {0x0008, "BACKSPACE"},
    {0x000B, "LINE TABULATION"},
    {0x000C, "FORM FEED"},
    {0x001A, "SUBSTITUTE"},
    {0x001B, "ESCAPE"},
    {0x007F, "DELETE"},
    {0x0085, "NEXT LINE"},
    {0x00A7, "SECTION SIGN"},
    {0x00A9, "COPYRIGHT SIGN"},
    {0x00AD, "SOFT HYPHEN"},
    {0x00AE, "REGISTERED SIGN"},
    {0x00B6, "PILCROW SIGN"},
    {0x00C0, "LATIN CAPITAL LETTER A WITH GRAVE"},
    {0x00D7, "MULTIPLICATION SIGN"},
    {0x00F8, "LATIN SMALL LETTER O WITH STROKE"},
    {0x0152, "LATIN CAPITAL LIGATURE OE"},
    {0x0153, "LATIN SMALL LIGATURE OE"},
    {0x0300, "COMBINING GRAVE ACCENT"},
    {0x0301, "COMBINING ACUTE ACCENT"},
    {0x0302, "COMBINING CIRCUMFLEX ACCENT"},
    {0x0303, "COMBINING TILDE"},
    {0x0308, "COMBINING DIAERESIS"},
    {0x030A, "COMBINING RING ABOVE"},
    {0x0327, "COMBINING CEDILLA"},
    {0x2002, "EN SPACE"},
    {0x2003, "EM SPACE"},
    {0x2009, "THIN SPACE"},
    {0x200B, "ZERO WIDTH SPACE"},
    {0x2013, "EN DASH"},
    {0x2014, "EM DASH"},
    {0x2018, "LEFT SINGLE QUOTATION MARK"},
    {0x2019, "RIGHT SINGLE QUOTATION MARK"},
    {0x201C, "LEFT DOUBLE QUOTATION MARK"},
    {0x201D, "RIGHT DOUBLE QUOTATION MARK"},
    {0x2020, "DAGGER"},
    {0x2021, "DOUBLE DAGGER"},
    {0x2022, "BULLET"},
    {0x2026, "HORIZONTAL ELLIPSIS"},
    {0x2030, "PER MILLE SIGN"},
    {0x203C, "DOUBLE EXCLAMATION MARK"},
    {0x20AC, "EURO SIGN"},
    {0x2122, "TRADE MARK SIGN"},
    {0x2190, "LEFTWARDS ARROW"},
    {0x2191, "UPWARDS ARROW"},
    {0x2192, "RIGHTWARDS ARROW"},
    {0x2193, "DOWNWARDS ARROW"},
    {0x2194, "LEFT RIGHT ARROW"},
    {0x2195, "UP DOWN ARROW"},
    {0x21A8, "UP DOWN ARROW WITH BASE"},
    {0x221F, "RIGHT ANGLE"},
    {0x2302, "HOUSE"},
    {0x25AC, "BLACK RECTANGLE"},
    {0x25B2, "BLACK UP-POINTING TRIANGLE"},
    {0x25BA, "BLACK RIGHT-POINTING POINTER"},
    {0x25BC, "BLACK DOWN-POINTING TRIANGLE"},
    {0x25C4, "BLACK LEFT-POINTING POINTER"},
    {0x25CB, "WHITE CIRCLE"},
    {0x25D8, "INVERSE BULLET"},
    {0x25D9, "INVERSE WHITE CIRCLE"},
    {0x263A, "WHITE SMILING FACE"},
    {0x263B, "BLACK SMILING FACE"},
    {0x263C, "WHITE SUN WITH RAYS"},
    {0x2640, "FEMALE SIGN"},
    {0x2642, "MALE SIGN"},
    {0x2660, "BLACK SPADE SUIT"},
    {0x2663, "BLACK CLUB SUIT"},
    {0x2665, "BLACK HEART SUIT"},
    {0x2666, "BLACK DIAMOND SUIT"},
    {0x266A, "EIGHTH NOTE"},
    {0x266B, "BEAMED EIGHTH NOTES"},
    {0xFB01, "LATIN SMALL LIGATURE FI"},
    {0xFB02, "LATIN SMALL LIGATURE FL"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE"},
};

constexpr auto kByCode = [](const auto& a, const auto& b) { return a.c < b.c; };
static_assert(std::is_sorted(std::begin(kFolds), std::end(kFolds), kByCode));
static_assert(std::is_sorted(std::begin(kNames), std::end(kNames), kByCode));

template <typename Entry, size_t N>
const Entry* FindByCode(const Entry (&table)[N], char32_t c) {
  const Entry* it =
      std::lower_bound(std::begin(table), std::end(table), c,
                       [](const Entry& entry, char32_t key) { return entry.c < key; });
  return it != std::end(table) && it->c == c ? it : nullptr;
}

std::string_view LigatureFold(char32_t c) {
  if (c == 0xFB01) return "fi";
  if (c == 0xFB02) return "fl";
  return {};
}

}  // namespace

MappedChar CharMapper::Map(char32_t c) const {
  using Kind = MappedChar::Kind;
  if (IsControl(c)) return {Kind::kControl, {}};
  if (!strict_ && !cp437Source_ && c == 0x2022) return {Kind::kFolded, "\xF9"};
  int b = UnicodeToCp437(c);
  if (b >= 0) {
    if (IsReservedByte(b)) return {Kind::kReserved, {}};
    return {Kind::kByte, std::string(1, static_cast<char>(b))};
  }
  if (!strict_) {
    if (const Fold* fold = FindByCode(kFolds, c)) return {Kind::kFolded, std::string(fold->plain)};
    if (std::string_view lig = LigatureFold(c); !lig.empty())
      return {Kind::kFolded, std::string(lig)};
  }
  return {Kind::kUnmappable, {}};
}

char32_t ComposeWithMark(char32_t base, char32_t mark) {
  for (const Composition& comp : kCompositions)
    if (comp.base == base && comp.mark == mark) return comp.letter;
  return 0;
}

std::string DescribeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string text = code;
  if (const Name* name = FindByCode(kNames, c)) {
    text += ' ';
    text += name->name;
  }
  return text;
}

}  // namespace reader
