#include "host/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace reader {
namespace {

// Every glyph's UTF-8 form, read back by the C library's own decoder.
TEST(Cp437Test, EveryGlyphInUtf8ReadsBackAsItsCodePoint) {
  // mbrtowc decodes by the process-wide LC_CTYPE, so without a UTF-8 locale the loop would prove
  // nothing.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const std::string bytes = Cp437ToUtf8(std::string(1, static_cast<char>(code)));
    std::mbstate_t state{};
    wchar_t decoded = 0;
    // mbrtowc returns 0 for a null character, so code 0 passes only if its glyph is not encoded as
    // a zero byte.
    EXPECT_EQ(std::mbrtowc(&decoded, bytes.data(), bytes.size(), &state), bytes.size()) << code;
    EXPECT_EQ(static_cast<char32_t>(decoded), kCp437Glyphs[static_cast<size_t>(code)]) << code;
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437Test, Utf8FormsOfEachLength) {
  const struct {
    char32_t c;
    std::string utf8;
  } kCases[] = {{U'A', "A"},
                {U'\u00e9', "\xc3\xa9"},
                {U'\u2191', "\xe2\x86\x91"},
                {U'\u25bc', "\xe2\x96\xbc"},
                {U'\u00a0', "\xc2\xa0"}};
  for (const auto& c : kCases) {
    // Three bytes hold any code point up to U+FFFF; the returned length marks the end, as with
    // U+00E9, which gives C3 A9 and length 2.
    char out[3];
    const int length = EncodeUtf8(c.c, out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.utf8) << static_cast<int>(c.c);
  }
}

// The stand-ins: printable ASCII for every code, and the usual letters for the common glyphs.
TEST(Cp437Test, AsciiStandIns) {
  for (int code = 0; code < 256; ++code) {
    const char c = AsciiStandIn(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(code));
    } else if (code != 0xA8) {  // only the inverted question mark stands as a question mark
      EXPECT_NE(c, '?') << code;
    }
  }
  const struct {
    uint8_t code;
    char standIn;
  } kCases[] = {
      {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'}, {0x1E, '^'}, {0x1F, 'v'},
      {0x10, '>'}, {0x11, '<'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'},
      {0xDA, '+'}, {0xBC, '+'}, {0xC5, '+'}, {0xCE, '+'}, {0xB0, '#'}, {0xB1, '#'},
      {0xB2, '#'}, {0xDB, '#'}, {0xDF, '#'}, {0x82, 'e'}, {0x80, 'C'}, {0x9A, 'U'},
      {0xA4, 'n'}, {0xE1, 'B'}, {0xF8, 'o'}, {0xFA, '.'}, {0x00, ' '}, {0xFF, ' '},
  };
  // The braces widen the code to int, since a uint8_t would be printed as a character.
  for (const auto& c : kCases) EXPECT_EQ(AsciiStandIn(c.code), c.standIn) << int{c.code};
}

}  // namespace
}  // namespace reader
