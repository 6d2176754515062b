#include "packer/source_text.h"

#include <cstdio>

#include "host/cp437.h"

namespace reader {

namespace {

// cp1252 bytes 0x80..0x9F; 0 for the five bytes the code page leaves undefined.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string ByteText(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when it is not valid.
size_t DecodeUtf8(std::string_view bytes, size_t i, char32_t& out) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  size_t length;
  char32_t c;
  char32_t minimum;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return length;
}

}  // namespace

SourceText DecodeSourceText(std::string_view bytes, SourceEncoding encoding) {
  SourceText text;
  size_t i = 0;
  if (encoding == SourceEncoding::kUtf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  SourceLine line{1, {}};
  bool pendingLine = false;  // characters (or nothing) since the last line end
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n' || b == '\r') {
      text.lines.push_back(std::move(line));
      line = SourceLine{static_cast<int>(text.lines.size()) + 1, {}};
      pendingLine = false;
      i += (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    pendingLine = true;
    char32_t c = b;
    size_t length = 1;
    switch (encoding) {
      case SourceEncoding::kUtf8:
        length = DecodeUtf8(bytes, i, c);
        if (length == 0) {
          text.errorLine = line.number;
          text.error = "not valid UTF-8 (byte " + ByteText(b) + " at column " +
                       std::to_string(line.chars.size() + 1) +
                       "); for another encoding give --encoding cp1252, latin1 or cp437";
          return text;
        }
        break;
      case SourceEncoding::kCp1252:
        if (b >= 0x80 && b < 0xA0) {
          c = kCp1252High[b - 0x80];
          if (c == 0) {
            text.errorLine = line.number;
            text.error = "byte " + ByteText(b) + " at column " +
                         std::to_string(line.chars.size() + 1) + " is not a cp1252 character";
            return text;
          }
        }
        break;
      case SourceEncoding::kLatin1:
        break;
      case SourceEncoding::kCp437:
        if (b != 0 && b != '\t') c = Cp437ToUnicode(b);
        break;
    }
    line.chars.push_back(c);
    i += length;
  }
  if (pendingLine) text.lines.push_back(std::move(line));
  return text;
}

}  // namespace reader
