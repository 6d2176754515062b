/*
 * Looks for one shared cause behind character faults. ScriptSummary weighs characters by how often
 * they occur, while CountDoubleEncoded turns characters back into cp1252 bytes and looks for UTF-8
 * lead and continuation patterns among them.
 */
#include "packer/fault_summary.h"

#include <unicode/uscript.h>

#include "packer/source_text.h"

namespace reader {

namespace {

// The cp1252 byte of a character (0x80..0x9F for its typographic characters, the Latin-1
// bytes for U+00A0..U+00FF, and the C1 codes where cp1252 has no character), or -1.
int Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int b = 0x80; b < 0xA0; ++b) {
    const char32_t high = Cp1252HighCharacter(static_cast<uint8_t>(b));
    if (high == c || (high == 0 && c == static_cast<char32_t>(b))) return b;
  }
  return -1;
}

bool IsContinuation(char32_t c) {
  const int b = Cp1252Byte(c);
  return b >= 0x80 && b <= 0xBF;
}

}  // namespace

std::optional<std::string> ScriptSummary(const std::map<char32_t, long>& unmappable) {
  std::map<UScriptCode, long> byScript;
  long total = 0;
  for (const auto& [c, count] : unmappable) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    total += count;
    if (U_SUCCESS(status)) byScript[script] += count;
  }
  // A script must hold more than half of the total, so at most one can pass and the map's order
  // does not matter. With 6 Cyrillic and 4 Greek, 12 > 10 names Cyrillic; at 5 and 5 none is
  // named.
  for (const auto& [script, count] : byScript) {
    if (script == USCRIPT_LATIN || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
        script == USCRIPT_UNKNOWN || 2 * count <= total)
      continue;
    return std::string("the manuscript is in ") + uscript_getName(script) +
           " script, which code page 437 cannot show";
  }
  return std::nullopt;
}

int CountDoubleEncoded(std::u32string_view chars) {
  int found = 0;
  for (size_t i = 0; i + 1 < chars.size(); ++i) {
    // "Ã©" turns back into 0xC3 0xA9: a lead of this range wants one continuation, and 0xA9 lies
    // in 0x80..0xBF, so the pair counts once and the loop skips past both.
    const int lead = Cp1252Byte(chars[i]);
    const size_t continuations = lead >= 0xC2 && lead <= 0xDF   ? 1
                                 : lead >= 0xE0 && lead <= 0xEF ? 2
                                 : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                : 0;
    if (continuations == 0 || i + continuations >= chars.size()) continue;
    bool all = true;
    for (size_t k = 1; k <= continuations; ++k) all = all && IsContinuation(chars[i + k]);
    if (!all) continue;
    ++found;
    i += continuations;
  }
  return found;
}

}  // namespace reader
