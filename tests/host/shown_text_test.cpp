// Outside text as messages show it: nothing that a terminal takes as a command, every byte
// accounted for, a long value cut.
#include "host/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace reader {
namespace {

TEST(ShownTextTest, BytesFromOutside) {
  const struct {
    std::string bytes;
    std::string shown;
  } kCases[] = {
      {"plain words", "plain words"},
      {"\x1b]2;T\x07 a\tb\x7f", "^[]2;T^G a\\tb^?"},
      {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\x96", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\x96"},
      // C1 controls, bidi overrides, separators and unassigned codes show as their number.
      {"\xc2\x9b\xe2\x80\xae\xe2\x80\xa8\xcd\xb8\xf4\x8f\xbf\xbf",
       "U+009BU+202EU+2028U+0378U+10FFFF"},
      // Bytes that are not UTF-8: a lone continuation, an overlong form, a surrogate, a cut
      // sequence, a code past U+10FFFF.
      {"\x80|\xc0\xaf|\xed\xa0\x80|\xe2\x94|\xf4\x90\x80\x80",
       "\\x80|\\xC0\\xAF|\\xED\\xA0\\x80|\\xE2\\x94|\\xF4\\x90\\x80\\x80"},
      // Eighty characters are quoted, a bad byte counting as one.
      {std::string(80, 'a'), std::string(80, 'a')},
      {std::string(81, 'a'), std::string(80, 'a') + "..."},
      {std::string(79, 'a') + "\xff\xff", std::string(79, 'a') + "\\xFF..."},
      {std::string(79, 'a') + "\xc3\xa9z", std::string(79, 'a') + "\xc3\xa9..."},
  };
  for (const auto& c : kCases) EXPECT_EQ(ShownUtf8(c.bytes), c.shown) << c.shown;
}

TEST(ShownTextTest, FileNamesAreCutOnlyPastTheLongestPath) {
  const std::string name = "/" + std::string(300, 'd') + "/\x1b[2J.txt";
  EXPECT_EQ(ShownFileName(name), "/" + std::string(300, 'd') + "/^[[2J.txt");
  EXPECT_EQ(ShownFileName(std::string(5000, 'n')), std::string(4096, 'n') + "...");
}

TEST(ShownTextTest, CharactersAsTheyAreQuoted) {
  EXPECT_EQ(ShownText(U"a\u0085\u200b\u00e9\x1b"), "aU+0085U+200B\xc3\xa9^[");
  EXPECT_EQ(ShownText(std::u32string(100, U'\u00e9'), 3), "\xc3\xa9\xc3\xa9\xc3\xa9...");
}

}  // namespace
}  // namespace reader
