/*
 * Decodes a manuscript's bytes into numbered lines of characters. The constructor settles the
 * encoding and skips a byte order mark, then each Next call reads one line from at_, handing
 * UTF-16 to NextUtf16. A decoding error stores a message in error_ and leaves lineNumber_ on the
 * bad line, so errorLine() can be derived from the two. DecodeSourceText runs the same reader to
 * the end and collects the lines.
 */
#include "packer/source_text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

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

}  // namespace

char32_t Cp1252HighCharacter(uint8_t b) {
  // The table index is the byte less 0x80: 0x93 gives entry 19, U+201C.
  return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : 0;
}

namespace {

std::string ByteText(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

std::string Hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", value);
  return buf;
}

}  // namespace

// A file that begins with a UTF-16 byte order mark is UTF-16 unless another encoding is given.
SourceLines::SourceLines(std::string_view bytes, SourceEncoding encoding)
    : bytes_(bytes), encoding_(encoding) {
  const std::string_view start = bytes.substr(0, 3);
  if (encoding == SourceEncoding::kUtf8 && start == "\xEF\xBB\xBF") {
    at_ = 3;
  } else if (start.starts_with("\xFF\xFE") &&
             (encoding == SourceEncoding::kUtf8 || encoding == SourceEncoding::kUtf16Le)) {
    // kUtf8 gives way to the mark; UTF-16 of the other byte order does not, and the mark is then
    // decoded as a character.
    encoding_ = SourceEncoding::kUtf16Le;
    at_ = 2;
  } else if (start.starts_with("\xFE\xFF") &&
             (encoding == SourceEncoding::kUtf8 || encoding == SourceEncoding::kUtf16Be)) {
    encoding_ = SourceEncoding::kUtf16Be;
    at_ = 2;
  }
}

// The UTF-16 code unit at `at`.
char16_t SourceLines::Unit(size_t at) const {
  // Needs at + 1 inside bytes_. Unsigned bytes keep values above 0x7F from sign-extending into the
  // other half; bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian.
  const auto first = static_cast<unsigned char>(bytes_[at]);
  const auto second = static_cast<unsigned char>(bytes_[at + 1]);
  return static_cast<char16_t>(encoding_ == SourceEncoding::kUtf16Le ? first | second << 8
                                                                     : first << 8 | second);
}

bool SourceLines::NextUtf16(SourceLine& line) {
  while (at_ < bytes_.size()) {
    if (at_ + 1 == bytes_.size()) {
      error_ = "the file ends in the middle of a UTF-16 character";
      return false;
    }
    const char16_t unit = Unit(at_);
    if (unit == '\n' || unit == '\r') {
      at_ += 2;
      // CR LF is taken as one line end. A single byte left after the CR stays for the next call,
      // which reports it.
      if (unit == '\r' && at_ + 1 < bytes_.size() && Unit(at_) == '\n') at_ += 2;
      return true;
    }
    // ICU's checked decoding of a surrogate pair; a lone surrogate is an error.
    const char16_t pair[2] = {unit, at_ + 3 < bytes_.size() ? Unit(at_ + 2) : u'\0'};
    // used comes back as 1 or 2 units: D83D DE00 gives U+1F600 and moves at_ by 4 bytes. The zero
    // filled in at the end of the file cannot complete a pair, so a high surrogate there is an
    // error.
    int32_t used = 0;
    UChar32 c = 0;
    U16_NEXT(pair, used, 2, c);
    if (U_IS_SURROGATE(c)) {
      error_ = "not valid UTF-16 (a lone surrogate U+" + Hex(static_cast<unsigned>(c)) +
               " at column " + std::to_string(line.chars.size() + 1) + ")";
      return false;
    }
    line.chars.push_back(static_cast<char32_t>(c));
    at_ += 2 * static_cast<size_t>(used);
  }
  return true;  // the last line, without a line end
}

bool SourceLines::Next(SourceLine& line) {
  // An error is final: later calls return false without counting a line, so errorLine() keeps its
  // value. A file ending in a line end yields no extra empty line.
  if (at_ >= bytes_.size() || !error_.empty()) return false;
  line.number = ++lineNumber_;
  line.chars.clear();
  if (encoding_ == SourceEncoding::kUtf16Le || encoding_ == SourceEncoding::kUtf16Be)
    return NextUtf16(line);
  while (at_ < bytes_.size()) {
    const auto b = static_cast<unsigned char>(bytes_[at_]);
    if (b == '\n' || b == '\r') {
      // Bytes 0x0A and 0x0D never occur inside a multi-byte UTF-8 character, so line ends can be
      // found before decoding.
      at_ += (b == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n') ? 2 : 1;
      return true;
    }
    char32_t c = b;
    size_t length = 1;
    switch (encoding_) {
      case SourceEncoding::kUtf8: {
        // ICU's checked decoding: no overlong forms, surrogates or codes past U+10FFFF.
        const auto* data = reinterpret_cast<const uint8_t*>(bytes_.data());
        const auto size = static_cast<int32_t>(bytes_.size());
        auto at = static_cast<int32_t>(at_);
        UChar32 decoded = 0;
        U8_NEXT(data, at, size, decoded);
        if (decoded < 0) {
          error_ = "not valid UTF-8 (byte " + ByteText(b) + " at column " +
                   std::to_string(line.chars.size() + 1) +
                   "); for another encoding give --encoding cp1252, latin1, cp437, utf-16le or "
                   "utf-16be";
          return false;
        }
        c = static_cast<char32_t>(decoded);
        // at has moved past the whole character: C3 A9 decodes to U+00E9 with length 2.
        length = static_cast<size_t>(at) - at_;
        break;
      }
      case SourceEncoding::kCp1252:
        if (b >= 0x80 && b < 0xA0) {
          c = Cp1252HighCharacter(b);
          if (c == 0) {
            error_ = "byte " + ByteText(b) + " at column " + std::to_string(line.chars.size() + 1) +
                     " is not a cp1252 character";
            return false;
          }
        }
        break;
      case SourceEncoding::kLatin1:
        break;
      case SourceEncoding::kCp437:
        // NUL and tab keep their own codes instead of going through Cp437ToUnicode.
        if (b != 0 && b != '\t') c = Cp437ToUnicode(b);
        break;
      case SourceEncoding::kUtf16Le:
      case SourceEncoding::kUtf16Be:
        break;  // read by NextUtf16
    }
    line.chars.push_back(c);
    at_ += length;
  }
  return true;  // the last line, without a line end
}

SourceText DecodeSourceText(std::string_view bytes, SourceEncoding encoding) {
  SourceText text;
  SourceLines lines(bytes, encoding);
  // Next reuses line, so each one is copied. The line with the error is not added: lines holds
  // just the complete ones before it.
  for (SourceLine line; lines.Next(line);) text.lines.push_back(line);
  text.error = lines.error();
  text.errorLine = lines.errorLine();
  return text;
}

}  // namespace reader
