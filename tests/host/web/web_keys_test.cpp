#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/key_codes.h"
#include "tests/host/key_list_text.h"

namespace reader {
namespace {

struct KeyCase {
  BrowserKey key;
  KeyList pc;  // none: the key stays the browser's
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
  return os << std::string(c.key.key) << (c.key.ctrl ? " ctrl" : "") << (c.key.alt ? " alt" : "")
            << (c.key.shift ? " shift" : "");
}

constexpr KeyEvent Char(uint8_t code) {
  return KeyEvent{code, false};
}
constexpr KeyEvent Scan(uint8_t code) {
  return KeyEvent{code, true};
}

// The PC's codes as its BIOS reports them (the scan codes of the keyboard's reference tables).
const KeyCase kCases[] = {
    {{"ArrowUp"}, Scan(0x48)},
    {{"ArrowDown"}, Scan(0x50)},
    {{"ArrowLeft"}, Scan(0x4B)},
    {{"ArrowRight"}, Scan(0x4D)},
    {{"ArrowDown", false, false, true}, Scan(0x50)},  // Shift: as plain
    {{"ArrowLeft", true}, Scan(0x73)},
    {{"ArrowRight", true}, Scan(0x74)},
    {{"ArrowUp", true}, Scan(0x8D)},
    {{"ArrowDown", false, true}, Scan(0xA0)},
    {{"PageUp"}, Scan(0x49)},
    {{"PageDown"}, Scan(0x51)},
    {{"PageUp", true}, Scan(0x84)},
    {{"PageDown", true}, Scan(0x76)},
    {{"Home"}, Scan(0x47)},
    {{"End"}, Scan(0x4F)},
    {{"Home", true}, Scan(0x77)},
    {{"End", true}, Scan(0x75)},
    {{"Insert"}, Scan(0x52)},
    {{"Delete"}, Scan(0x53)},
    {{"F1"}, Scan(0x3B)},
    {{"F10"}, Scan(0x44)},
    {{"F12"}, Scan(0x86)},
    {{"F3", false, false, true}, Scan(0x56)},
    {{"F3", true}, Scan(0x60)},
    {{"F3", false, true}, Scan(0x6A)},
    {{"F13"}, {}},
    {{"Escape"}, Char(27)},
    {{"Enter"}, Char(13)},
    {{"Backspace"}, Char(8)},
    {{"Tab"}, Char(9)},
    {{"Tab", false, false, true}, Scan(0x0F)},
    {{"a"}, Char('a')},
    {{"Q"}, Char('Q')},
    {{" "}, Char(' ')},
    {{"/"}, Char('/')},
    {{"\xc3\xa9"}, Char(0x82)},        // é
    {{"\xc3\x9c"}, Char(0x9A)},        // Ü
    {{"\xc3\x9f"}, Char(0xE1)},        // ß
    {{"\xe2\x82\xac"}, Chars("EUR")},  // € is no glyph of code page 437: as the packer stores it
    {{"\xc3\xb8"}, Char('o')},         // ø likewise
    {{"\xe2\x80\x94"}, Chars("--")},   // — likewise
    {{"\xc2\xad"}, {}},                // a soft hyphen, which the packer drops
    {{"\xd0\xb1"}, {}},                // б, which it cannot store
    {{"\xf0\x9f\x98\x80"}, {}},        // an emoji
    {{"c", false, true}, Scan(0x2E)},  // Alt-C
    {{"C", false, true}, Scan(0x2E)},
    {{"x", false, true}, Scan(0x2D)},
    {{"1", false, true}, Scan(0x78)},
    {{"0", false, true}, Scan(0x81)},
    {{"c", true}, Char(3)},  // Ctrl-C: the break
    {{"F", true}, Char(6)},
    {{"z", true}, {}},
    {{"Shift"}, {}},
    {{"Control", true}, {}},
    {{"Dead"}, {}},
    {{""}, {}},
    {{"ab"}, {}},
};

class WebKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKeyTest, BrowserKeyGivesThePcKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(KeyListText(PcKeyOf(c.key)), KeyListText(c.pc));
}

INSTANTIATE_TEST_SUITE_P(Keys, WebKeyTest, ::testing::ValuesIn(kCases));

// The keys whose browser shortcuts give way: those the reader acts on, and no others (F5 and
// F12 stay the browser's reload and tools, Ctrl-R its reload).
TEST(WebKeyUse, OnlyTheReadersKeysAreTakenFromTheBrowser) {
  const struct {
    BrowserKey key;
    bool used;
  } cases[] = {
      {{"PageDown"}, true},
      {{"End", true}, true},
      {{"c", false, true}, true},
      {{"F3", false, false, true}, true},
      {{"Tab", false, false, true}, true},
      {{"f"}, true},
      {{"\xc3\xa9"}, true},
      {{"Escape"}, true},
      {{"Enter"}, true},
      {{"Backspace"}, true},
      {{"c", true}, true},
      {{"F5"}, false},
      {{"F12"}, false},
      {{"r", true}, false},
      {{"x", false, true}, false},
      {{"ArrowUp", true}, false},
      {{"F3"}, false},
  };
  for (const auto& c : cases) {
    const KeyList pc = PcKeyOf(c.key);
    ASSERT_EQ(pc.size(), 1u) << std::string(c.key.key);
    EXPECT_EQ(ReaderUsesKey(pc[0]), c.used) << KeyCase{c.key, pc};
  }
}

}  // namespace
}  // namespace reader
