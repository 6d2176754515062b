#include "host/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "host/cp437.h"

namespace reader {

namespace {

bool ShowsAsCode(char32_t c) {
  const CodeRange* end = kShownAsCode + kShownAsCodeCount;
  const CodeRange* it = std::upper_bound(
      kShownAsCode, end, c, [](char32_t key, const CodeRange& range) { return key < range.first; });
  return it != kShownAsCode && c <= (it - 1)->last;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x10000) {
    char bytes[3];
    out.append(bytes, static_cast<size_t>(EncodeUtf8(c, bytes)));
    return;
  }
  out += static_cast<char>(0xF0 | (c >> 18));
  out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

void AppendShown(std::string& out, char32_t c) {
  if (c == '\t') {
    out += "\\t";
  } else if (c < 0x20 || c == 0x7F) {
    out += '^';
    out += static_cast<char>(c ^ 0x40);
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c > 0x10FFFF || ShowsAsCode(c)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    out += code;
  } else {
    AppendUtf8(out, c);
  }
}

// The code point of the well-formed UTF-8 sequence at bytes[at] (no overlong form, no
// surrogate, nothing past U+10FFFF), with its length in `used`; -1 when there is none there.
int32_t DecodeUtf8(std::string_view bytes, size_t at, size_t& used) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  if (lead < 0x80) {
    used = 1;
    return lead;
  }
  size_t length = 0;
  char32_t c = 0, lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, lowest = 0x10000;
  } else {
    return -1;
  }
  if (bytes.size() - at < length) return -1;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return -1;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  used = length;
  return static_cast<int32_t>(c);
}

}  // namespace

std::string ShownText(std::u32string_view chars, size_t longest) {
  std::string out;
  out.reserve(std::min(chars.size(), longest));
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i == longest) return out + "...";
    AppendShown(out, chars[i]);
  }
  return out;
}

std::string ShownUtf8(std::string_view bytes, size_t longest) {
  std::string out;
  size_t shown = 0;
  for (size_t at = 0; at < bytes.size(); ++shown) {
    if (shown == longest) return out + "...";
    size_t used = 1;
    const int32_t c = DecodeUtf8(bytes, at, used);
    if (c >= 0) {
      AppendShown(out, static_cast<char32_t>(c));
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<uint8_t>(bytes[at]));
      out += code;
    }
    at += used;
  }
  return out;
}

}  // namespace reader
