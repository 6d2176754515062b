/*
 * Checks the two steps that turn console key input into the PC's keys. A table of single key-down
 * and key-up records goes through TranslateConsoleKey, and the keys that come back are compared as
 * text with the expected list. A second test feeds UTF-16 units one at a time to a
 * ConsoleCharacterJoiner, which must remember a high surrogate until its low half arrives. The
 * translation table therefore holds characters beyond U+FFFF already joined, while a surrogate on
 * its own must give no key there.
 */
#include "host/windows/windows_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "host/key_codes.h"
#include "tests/host/key_list_text.h"

namespace reader {
namespace {

using namespace console_state;

// One row of the translation table. The result is a list because one record can give several keys:
// the euro sign comes out as the three keys E, U, R.
struct KeyCase {
  const char* name;
  ConsoleKeyRecord record;
  KeyList expected;  // none: no key
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name;
}

// The flag tells a character from an extended key with the same number: Char(0x3B) is a semicolon,
// Scan(0x3B) is F1.
KeyEvent Char(uint8_t code) {
  return KeyEvent{code, false};
}
// The code is the one the PC reports, which can differ from the scan code in the record: F12
// arrives with 0x58 and is expected as 0x86.
KeyEvent Scan(uint8_t code) {
  return KeyEvent{code, true};
}
// A key-down record: virtual key, scan code, character, control state.
ConsoleKeyRecord Down(uint16_t vk, uint16_t scanCode, char32_t ch = 0, uint32_t state = 0) {
  // The leading true means key down, so a release has to be written out in full, as the "release
  // of a" row does.
  return {true, vk, scanCode, ch, state};
}

// The console's records for the PC's keys, as Windows reports them on a US keyboard.
const KeyCase kCases[] = {
    {"a", Down('A', 0x1E, u'a'), Char('a')},
    {"Shift-A", Down('A', 0x1E, u'A', kShift), Char('A')},
    {"Enter", Down(0x0D, 0x1C, u'\r'), Char(kEnter)},
    {"Esc", Down(0x1B, 0x01, 0x1B), Char(kEsc)},
    {"Backspace", Down(0x08, 0x0E, 0x08), Char(kBackspace)},
    {"Tab", Down(0x09, 0x0F, u'\t'), Char(kTab)},
    {"Shift-Tab", Down(0x09, 0x0F, u'\t', kShift), Scan(scan::kShiftTab)},
    {"Ctrl-C", Down('C', 0x2E, 0x03, kLeftCtrl), Char(kCtrlC)},
    {"Ctrl-Z (no suspending)", Down('Z', 0x2C, 0x1A, kLeftCtrl), {}},
    {"e acute", Down(0xDE, 0x28, u'\u00E9'), Char(0x82)},
    {"pound sign", Down('3', 0x04, u'\u00A3', kShift), Char(0x9C)},
    // A character the code page lacks: as the packer stores it.
    {"euro sign", Down('E', 0x12, u'\u20AC', kRightAlt | kLeftCtrl), Chars("EUR")},
    {"o with stroke", Down(0xDE, 0x28, u'\u00F8'), Char('o')},
    {"em dash", Down(0, 0, u'\u2014'), Chars("--")},
    {"a letter beyond U+FFFF, its surrogates joined", Down(0, 0, U'\U0001DF09'), Char('t')},
    {"soft hyphen (dropped)", Down(0, 0, u'\u00AD'), {}},
    {"Cyrillic be (no form)", Down(0, 0, u'\u0431'), {}},
    {"AltGr-Q at sign", Down('Q', 0x10, u'@', kRightAlt | kLeftCtrl), Char('@')},
    {"F1", Down(0x70, 0x3B), Scan(0x3B)},
    {"F10", Down(0x79, 0x44), Scan(0x44)},
    {"F12", Down(0x7B, 0x58), Scan(0x86)},
    {"Shift-F3", Down(0x72, 0x3D, 0, kShift), Scan(scan::kShiftF3)},
    {"Ctrl-F1", Down(0x70, 0x3B, 0, kRightCtrl), Scan(0x5E)},
    {"Alt-F4", Down(0x73, 0x3E, 0, kLeftAlt), Scan(0x6B)},
    {"Up (grey)", Down(0x26, 0x48, 0, kEnhanced), Scan(scan::kUp)},
    {"Down (keypad, NumLock off)", Down(0x28, 0x50), Scan(scan::kDown)},
    {"PgDn", Down(0x22, 0x51, 0, kEnhanced), Scan(scan::kPgDn)},
    {"PgUp", Down(0x21, 0x49, 0, kEnhanced), Scan(scan::kPgUp)},
    {"Home", Down(0x24, 0x47, 0, kEnhanced), Scan(scan::kHome)},
    {"End", Down(0x23, 0x4F, 0, kEnhanced), Scan(scan::kEnd)},
    {"Ins", Down(0x2D, 0x52, 0, kEnhanced), Scan(scan::kIns)},
    {"Del", Down(0x2E, 0x53, 0, kEnhanced), Scan(scan::kDel)},
    {"Shift-Down", Down(0x28, 0x50, 0, kEnhanced | kShift), Scan(scan::kDown)},
    {"Ctrl-Left", Down(0x25, 0x4B, 0, kEnhanced | kLeftCtrl), Scan(scan::kCtrlLeft)},
    {"Ctrl-Right", Down(0x27, 0x4D, 0, kEnhanced | kLeftCtrl), Scan(scan::kCtrlRight)},
    {"Ctrl-Home", Down(0x24, 0x47, 0, kEnhanced | kLeftCtrl), Scan(scan::kCtrlHome)},
    {"Ctrl-End", Down(0x23, 0x4F, 0, kEnhanced | kLeftCtrl), Scan(scan::kCtrlEnd)},
    {"Ctrl-PgUp", Down(0x21, 0x49, 0, kEnhanced | kLeftCtrl), Scan(scan::kCtrlPgUp)},
    {"Ctrl-PgDn", Down(0x22, 0x51, 0, kEnhanced | kLeftCtrl), Scan(scan::kCtrlPgDn)},
    {"Alt-Home", Down(0x24, 0x47, 0, kEnhanced | kLeftAlt), Scan(0x97)},
    {"keypad 8 with NumLock on", Down(0x68, 0x48, u'8', kNumLock), Char('8')},
    {"keypad 1 with NumLock on, as Home's key", Down(0x23, 0x4F, u'1', kNumLock), Char('1')},
    {"Alt-C", Down('C', 0x2E, u'c', kLeftAlt), Scan(scan::kAltC)},
    {"Alt-X", Down('X', 0x2D, u'x', kLeftAlt), Scan(0x2D)},
    {"Alt-1", Down('1', 0x02, u'1', kLeftAlt), Scan(0x78)},
    {"Alt-0", Down('0', 0x0B, u'0', kLeftAlt), Scan(0x81)},
    {"Shift alone", Down(0x10, 0x2A, 0, kShift), {}},
    {"Ctrl alone", Down(0x11, 0x1D, 0, kLeftCtrl), {}},
    {"Alt alone", Down(0x12, 0x38, 0, kLeftAlt), {}},
    {"NumLock", Down(0x90, 0x45, 0, kNumLock), {}},
    {"release of a", {false, 'A', 0x1E, u'a', 0}, {}},
    {"lone surrogate", Down(0, 0, static_cast<char16_t>(0xD83D)), {}},
    {"C1 control", Down(0, 0, static_cast<char16_t>(0x85)), {}},
};

// Needs no members of its own: the base class supplies GetParam, and every row of the table runs
// as a separate test.
class ConsoleKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTest, GivesThePcKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(KeyListText(TranslateConsoleKey(c.record)), KeyListText(c.expected));
}

// Tests are numbered by their position in the table, so a row put in the middle shifts the numbers
// of those after it.
INSTANTIATE_TEST_SUITE_P(Records, ConsoleKeyTest, ::testing::ValuesIn(kCases));

// The console's key records carry UTF-16 units: a character beyond U+FFFF comes as two key-downs.
TEST(ConsoleCharacterJoiner, JoinsASurrogatePairOfKeyDowns) {
  const struct {
    const char* name;
    // Releases are listed too, since the joiner is given them as well and must not lose a held
    // half to one.
    std::vector<std::pair<bool, char16_t>> units;  // key down, unit
    // One result per unit, 0 while a high surrogate is held. For 0xD837, 0xDF09 the second result
    // is 0x10000 + 0x37 * 0x400 + 0x309 = 0x1DF09.
    std::vector<char32_t> characters;
  } kUnits[] = {
      {"a plain character", {{true, u'a'}}, {U'a'}},
      {"a pair", {{true, 0xD837}, {true, 0xDF09}}, {0, U'\U0001DF09'}},
      {"a pair with the first key's release between",
       {{true, 0xD837}, {false, 0xD837}, {true, 0xDF09}},
       {0, 0xD837, U'\U0001DF09'}},
      {"a high surrogate without its low half", {{true, 0xD837}, {true, u'x'}}, {0, U'x'}},
      {"a low surrogate alone", {{true, 0xDF09}}, {0xDF09}},
      {"two high surrogates, then the low",
       {{true, 0xD837}, {true, 0xD83D}, {true, 0xDE00}},
       {0, 0, U'\U0001F600'}},
  };
  for (const auto& c : kUnits) {
    // A fresh joiner for each case, because a half held from one case would otherwise join with
    // the next.
    ConsoleCharacterJoiner joiner;
    std::vector<char32_t> characters;
    for (const auto& [down, unit] : c.units) characters.push_back(joiner.Join(down, unit));
    EXPECT_EQ(characters, c.characters) << c.name;
  }
}

}  // namespace
}  // namespace reader
