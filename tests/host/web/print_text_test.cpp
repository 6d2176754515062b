/*
 * Runs printer byte streams, with PCL or ESC/P codes or plain text, through PrintedText and
 * compares the result with the expected UTF-8 text, one parameterized test per table row.
 */
#include "host/web/print_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace reader {
namespace {

struct PrintCase {
  const char* what;
  // A std::string built with an explicit length can carry a zero byte, where a bare literal would
  // end.
  std::string bytes;
  std::string text;
};

std::ostream& operator<<(std::ostream& os, const PrintCase& c) {
  return os << c.what;
}

// Hex escapes take every hex digit that follows, so ESC before E or F is written in octal and the
// literal is split after \x08.
const PrintCase kCases[] = {
    {"plain lines", "one\r\ntwo\r\n", "one\ntwo\n"},
    {"a lone CR ends a line", "one\rtwo\r", "one\ntwo\n"},
    {"a form feed ends a page", "one\r\n\ftwo\r\n", "one\n\ftwo\n"},
    {"code page 437 in UTF-8", "caf\x82 \xc4\xc4", "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x80"},
    {"PCL bold and page length", "\x1b&l66P\x1b(s5Bbold\x1b(s0B\r\n", "bold\n"},
    {"PCL underline", "\x1b&dDu\x1b&d@\r\n", "u\n"},
    {"ESC/P bold and italic", "\033Eb\033F \0334i\0335\r\n", "b i\n"},
    {"ESC/P underline and page length", std::string("\033C\x42\033-\x01u\033-\x00x", 12), "ux"},
    {"a code cut off at the end", "text\x1b(s", "text"},
    {"other control bytes dropped",
     "a\x07\x08"
     "b",
     "ab"},
};

class PrintTextTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintTextTest, PrinterBytesGivePlainText) {
  EXPECT_EQ(PrintedText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Runs, PrintTextTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace reader
