#include "packer/char_mapping.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "host/cp437.h"
#include "volume/line_codes.h"

namespace reader {

namespace {

struct Fold {
  char32_t c;
  std::string_view plain;  // empty: dropped
};

// The typographic characters that code page 437 lacks, with their usual plain forms (no
// library gives these). Sorted by code point.
constexpr Fold kFolds[] = {
    {0x00A9, "(c)"},  {0x00AD, ""},    {0x00AE, "(R)"}, {0x00D7, "x"},   {0x0152, "OE"},
    {0x0153, "oe"},   {0x02BC, "'"},   {0x2000, " "},   {0x2001, " "},   {0x2002, " "},
    {0x2003, " "},    {0x2004, " "},   {0x2005, " "},   {0x2006, " "},   {0x2007, " "},
    {0x2008, " "},    {0x2009, " "},   {0x200A, " "},   {0x200B, ""},    {0x200C, ""},
    {0x200D, ""},     {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},
    {0x2014, "--"},   {0x2015, "--"},  {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},
    {0x201B, "'"},    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},
    {0x2022, "\xF9"}, {0x2026, "..."}, {0x202F, " "},   {0x2032, "'"},   {0x2033, "\""},
    {0x2039, "<"},    {0x203A, ">"},   {0x205F, " "},   {0x20AC, "EUR"}, {0x2122, "(TM)"},
    {0x2212, "-"},    {0xFB01, "fi"},  {0xFB02, "fl"},  {0xFEFF, ""},
};

// FindFold searches by halving, so an entry out of order could be missed; this stops the build
// instead.
static_assert(std::is_sorted(std::begin(kFolds), std::end(kFolds),
                             [](const Fold& a, const Fold& b) { return a.c < b.c; }));

const Fold* FindFold(char32_t c) {
  const Fold* it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                                    [](const Fold& fold, char32_t key) { return fold.c < key; });
  return it != std::end(kFolds) && it->c == c ? it : nullptr;
}

// A glyph whose byte is one of these cannot be written as text. The cast needs b in 0 to 255, so a
// negative lookup result has to be ruled out first, as MapSingle does.
bool IsReservedByte(int b) {
  return IsMarkupCode(static_cast<uint8_t>(b)) || b == kTabCode || b == kLineEnd;
}

bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

bool IsCombiningMark(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

// The base letter of a Latin letter that Unicode names as a form of it but does not decompose:
// "LATIN SMALL LETTER D WITH STROKE" is d, "LATIN CAPITAL LETTER L WITH MIDDLE DOT" L, "LATIN
// SMALL LETTER DOTLESS I" i, "LATIN SMALL LETTER BARRED O" o; 0 for any other name.
char BaseLetterByName(char32_t c) {
  char buffer[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
  if (U_FAILURE(status) || length <= 0) return 0;
  std::string_view name(buffer, static_cast<size_t>(length));
  bool small = false;
  if (name.starts_with("LATIN SMALL LETTER "))
    small = true;
  else if (!name.starts_with("LATIN CAPITAL LETTER "))
    return 0;
  name.remove_prefix(name.find("LETTER ") + 7);
  bool form = false;  // a dotless or barred form, which needs no "WITH"
  for (std::string_view prefix : {"DOTLESS ", "BARRED "})
    if (name.starts_with(prefix)) {
      name.remove_prefix(prefix.size());
      form = true;
    }
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return 0;
  const char letter = small ? static_cast<char>(name[0] - 'A' + 'a') : name[0];
  name.remove_prefix(1);
  if (name.empty() && form) return letter;
  // "D WITH SMALL LETTER Z WITH CARON" is two letters, which its compatibility form gives.
  if (name.starts_with(" WITH ") && name.find("LETTER") == std::string_view::npos) return letter;
  return 0;
}

bool IsLatinLetter(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  return u_isalpha(static_cast<UChar32>(c)) &&
         uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_LATIN;
}

// ICU owns the instance, so the mapper holds plain pointers and never deletes them. A failure
// throws during construction, which lets the other methods use both pointers without a check.
const icu::Normalizer2* Instance(const icu::Normalizer2* (*get)(UErrorCode&)) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* form = get(status);
  if (U_FAILURE(status) || form == nullptr)
    throw std::runtime_error(std::string("the Unicode normalisation data cannot be loaded: ") +
                             u_errorName(status));
  return form;
}

}  // namespace

CharMapper::CharMapper(bool strict, bool cp437Source)
    : strict_(strict),
      cp437Source_(cp437Source),
      nfc_(Instance(&icu::Normalizer2::getNFCInstance)),
      nfd_(Instance(&icu::Normalizer2::getNFDInstance)),
      nfkc_(Instance(&icu::Normalizer2::getNFKCInstance)) {}

size_t CharMapper::ClusterEnd(std::u32string_view chars, size_t start) const {
  // The first character is taken whatever it is, so the end moves on even when the text begins
  // with a stray mark. For e, U+0301, x from 0 the result is 2.
  size_t end = start + 1;
  // Below U+0300 every character starts a unit of its own.
  while (end < chars.size() && chars[end] >= 0x300 &&
         !nfc_->hasBoundaryBefore(static_cast<UChar32>(chars[end])))
    ++end;
  return end;
}

std::u32string CharMapper::Normalized(const icu::Normalizer2& form,
                                      std::u32string_view text) const {
  const icu::UnicodeString source = icu::UnicodeString::fromUTF32(
      reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString result = form.normalize(source, status);
  if (U_FAILURE(status)) return std::u32string(text);
  // toUTF32 fills one place for each code point, so the room is counted with countChar32: a
  // character above U+FFFF is two UTF-16 units but one place here.
  std::u32string out(static_cast<size_t>(result.countChar32()), U'\0');
  status = U_ZERO_ERROR;
  result.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
  return out;
}

MappedChar CharMapper::Map(std::u32string_view cluster) const {
  using Kind = MappedChar::Kind;
  if (cluster.size() == 1) return MapSingle(cluster[0]);
  const std::u32string composed = Normalized(*nfc_, cluster);
  if (composed.size() == 1) return MapSingle(composed[0]);
  MappedChar mapped;
  if (!strict_ && FoldLatinLetter(Normalized(*nfd_, composed), mapped)) return mapped;
  // A mark that composes with nothing: the message names the first character without a form.
  char32_t named = composed[0];
  for (char32_t c : composed) {
    const Kind kind = MapSingle(c).kind;
    if (kind != Kind::kByte && kind != Kind::kFolded) {
      named = c;
      break;
    }
  }
  return {Kind::kUnmappable, {}, named};
}

MappedChar CharMapper::MapSingle(char32_t c) const {
  using Kind = MappedChar::Kind;
  if (IsControl(c)) return {Kind::kControl, {}, c};
  if (!strict_ && !cp437Source_ && c == 0x2022) return {Kind::kFolded, "\xF9", c};
  if (const int b = UnicodeToCp437(c); b >= 0) {
    if (IsReservedByte(b)) return {Kind::kReserved, {}, c};
    return {Kind::kByte, std::string(1, static_cast<char>(b)), c};
  }
  if (strict_ || c < 0xA0) return {Kind::kUnmappable, {}, c};
  if (const Fold* fold = FindFold(c)) return {Kind::kFolded, std::string(fold->plain), c};
  // A canonical singleton (OHM SIGN, ANGSTROM SIGN) is the character NFC makes of it.
  const std::u32string composed = Normalized(*nfc_, std::u32string_view(&c, 1));
  if (composed.size() == 1 && composed[0] != c) {
    MappedChar mapped = MapSingle(composed[0]);
    if (mapped.kind == Kind::kByte || mapped.kind == Kind::kFolded)
      return {Kind::kFolded, std::move(mapped.bytes), c};
  }
  MappedChar mapped;
  if (FoldLatinLetter(Normalized(*nfd_, std::u32string_view(&c, 1)), mapped)) {
    mapped.named = c;
    return mapped;
  }
  if (!IsLatinLetter(c)) return {Kind::kUnmappable, {}, c};
  if (const char base = BaseLetterByName(c)) return {Kind::kFolded, std::string(1, base), c};
  if (FoldCompatibilityForm(c, mapped)) return mapped;
  return {Kind::kUnmappable, {}, c};
}

// A Latin letter whose decomposition is a compatibility one (LATIN SMALL LETTER LONG S is s,
// LATIN SMALL LIGATURE IJ is ij, LATIN SMALL LETTER N PRECEDED BY APOSTROPHE is 'n) becomes
// the forms of the characters NFKC makes of it, when each has one. Other kinds of
// compatibility (superscripts, full-width and mathematical letters) are left alone.
bool CharMapper::FoldCompatibilityForm(char32_t c, MappedChar& mapped) const {
  using Kind = MappedChar::Kind;
  if (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE) != U_DT_COMPAT)
    return false;
  const std::u32string compatible = Normalized(*nfkc_, std::u32string_view(&c, 1));
  std::string bytes;
  for (char32_t part : compatible) {
    if (part == c) return false;
    const MappedChar form = MapSingle(part);
    if (form.kind != Kind::kByte && form.kind != Kind::kFolded) return false;
    bytes += form.bytes;
  }
  if (bytes.empty()) return false;
  mapped = {Kind::kFolded, std::move(bytes), c};
  return true;
}

// A Latin letter followed by combining marks becomes the longest composed start of it that
// has a code page 437 form: the letter with the marks the code page has, else the letter.
bool CharMapper::FoldLatinLetter(std::u32string_view decomposed, MappedChar& mapped) const {
  using Kind = MappedChar::Kind;
  if (decomposed.size() < 2 || !IsLatinLetter(decomposed[0])) return false;
  if (!std::all_of(decomposed.begin() + 1, decomposed.end(), IsCombiningMark)) return false;
  // The whole sequence is skipped because the callers have already tried it composed. U+1EBF
  // decomposes to e, U+0302, U+0301: length 2 composes to U+00EA, which the code page has, so the
  // acute is dropped and the circumflex stays. A part that is itself folded also counts: U+01FE
  // shortens to U+00D8, which gives "O".
  for (size_t length = decomposed.size() - 1; length >= 1; --length) {
    const std::u32string part = Normalized(*nfc_, decomposed.substr(0, length));
    if (part.size() != 1) continue;
    MappedChar base = MapSingle(part[0]);
    if (base.kind == Kind::kByte || base.kind == Kind::kFolded) {
      mapped = {Kind::kFolded, std::move(base.bytes), decomposed[0]};
      return true;
    }
  }
  return false;
}

}  // namespace reader
