/*
 * Turns text and file names into printable strings for messages. ShownFileName decodes its bytes
 * into runs of characters, passes each run through ShownText and writes the bytes that fail to
 * decode between the runs, so both functions replace characters by one set of rules.
 */
#include "packer/shown_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace reader {

namespace {

bool ShowsAsCode(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_UNASSIGNED:
    case U_SURROGATE:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ShownText(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += '^';
      // Flipping bit 6 gives the caret character: 0x1B becomes 0x5B, '[', and DEL, 0x7F, becomes
      // 0x3F, '?'.
      out += static_cast<char>(c ^ 0x40);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c > 0x10FFFF || ShowsAsCode(c)) {
      // Codes past U+10FFFF and surrogates end here, so U8_APPEND_UNSAFE, which checks nothing,
      // gets only characters it can encode.
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      char utf8[U8_MAX_LENGTH];
      int32_t length = 0;
      U8_APPEND_UNSAFE(utf8, length, static_cast<UChar32>(c));
      out.append(utf8, static_cast<size_t>(length));
    }
  }
  return out;
}

std::string ShownFileName(std::string_view name) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const auto size = static_cast<int32_t>(name.size());
  std::string out;
  std::u32string run;  // the characters decoded since the last bad byte
  for (int32_t at = 0; at < size;) {
    const int32_t start = at;
    UChar32 c = 0;
    // A failed decode sets c negative but still moves at forward, so the loop ends and start to at
    // spans the bad bytes.
    U8_NEXT(bytes, at, size, c);
    if (c >= 0) {
      run.push_back(static_cast<char32_t>(c));
      continue;
    }
    out += ShownText(run);
    run.clear();
    for (int32_t i = start; i < at; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", bytes[i]);
      out += code;
    }
  }
  return out + ShownText(run);
}

}  // namespace reader
