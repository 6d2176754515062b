#include "console/upper_case.h"

#include <gtest/gtest.h>

#include <string>

namespace reader {
namespace {

TEST(UpperCase, AsciiLettersOnly) {
  EXPECT_EQ(UpperCase("abc xyz 1"), "ABC XYZ 1");
  EXPECT_EQ(UpperCase("`az{@AZ["), "`AZ{@AZ[");
  const std::string accented = "\x81\x82\x84\xA4\xE1";  // code page 437 letters stay
  EXPECT_EQ(UpperCase(accented), accented);
  EXPECT_EQ(UpperCase("Mr. darcy"), "MR. DARCY");
  // Keys too: Ctrl-PgDn (scan code 0x76) folds onto Shift-F3 (0x56), Esc stays.
  EXPECT_EQ(UpperCaseByte(0x76), 0x56);
  EXPECT_EQ(UpperCaseByte(27), 27);
}

}  // namespace
}  // namespace reader
