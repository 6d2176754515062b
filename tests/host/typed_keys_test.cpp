#include <gtest/gtest.h>

#include <string>

#include "host/typed_fold.h"

namespace reader {
namespace {

// The keys as their codes, for comparing (every typed key is a character key).
std::string Codes(const KeyList& keys) {
  std::string codes;
  for (const KeyEvent& key : keys) {
    EXPECT_FALSE(key.extended);
    codes += static_cast<char>(key.code);
  }
  return codes;
}

// What every host delivers for a character typed.
TEST(TypedCharacterKeys, AreTheGlyphOrThePackersPlainForm) {
  const struct {
    const char* name;
    char32_t c;
    std::string keys;
  } kCases[] = {
      {"ASCII letter", U'a', "a"},
      {"blank", U' ', " "},
      {"tilde", U'~', "~"},
      {"e acute, a glyph of the code page", U'\u00E9', "\x82"},
      {"u diaeresis", U'\u00FC', "\x81"},
      {"dark shade", U'\u2593', "\xB2"},
      {"section sign, whose glyph is control byte 0x15", U'\u00A7', ""},
      {"no-break space, the code page's last glyph", U'\u00A0', "\xFF"},
      {"box line", U'\u2500', "\xC4"},
      {"o with stroke", U'\u00F8', "o"},
      {"capital O with stroke", U'\u00D8', "O"},
      {"em dash", U'\u2014', "--"},
      {"left double quote", U'\u201C', "\""},
      {"trade mark, the longest form", U'\u2122', "(TM)"},
      {"a letter beyond U+FFFF", U'\U0001DF09', "t"},
      {"soft hyphen, dropped", U'\u00AD', ""},
      {"Cyrillic be, no form", U'\u0431', ""},
      {"Tab", U'\t', ""},
      {"Esc", U'\x1b', ""},
      {"DEL", U'\x7f', ""},
      {"C1 control", U'\u0085', ""},
      {"surrogate", static_cast<char32_t>(0xD800), ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Codes(TypedCharacterKeys(c.c)), c.keys) << c.name;
}

// No plain form is cut short by the room for a key press's keys.
TEST(TypedCharacterKeys, HoldEveryPlainFormWhole) {
  for (size_t i = 0; i < kTypedFoldCount; ++i) {
    EXPECT_EQ(Codes(TypedCharacterKeys(kTypedFolds[i].c)), kTypedFolds[i].plain)
        << static_cast<unsigned>(kTypedFolds[i].c);
  }
}

}  // namespace
}  // namespace reader
