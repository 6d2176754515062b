/*
 * Pins down how KeyDecoder turns terminal input into PC-style keys, through three entry points
 * tested from tables: FromFunctionKey for key codes, FromCharacter for typed characters and the
 * static AltKey for a character typed with Alt. The first two return an action with a key, and the
 * key means something only when the action is kKey. In that key, extended tells whether code is a
 * scan code or a character. The decoders are const, so no case depends on the one before it.
 */
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <tuple>

#include "host/terminal/terminal_key.h"

namespace reader {
namespace {

using Action = KeyDecoder::Action;
namespace key = terminal_key;

struct FunctionKeyCase {
  int keyCode;
  uint8_t scanCode;
};

TEST(KeyDecoderTest, FunctionKeysGiveScanCodes) {
  // Several codes may share a scan code: kHome, kFind and kKeypadUpperLeft all give 0x47. Function
  // keys are listed by the ends of each run of ten, which rises by one per key: F(13) is 0x54, so
  // F(22) is 0x54 + 9 = 0x5D.
  const FunctionKeyCase cases[] = {
      {key::kUp, 0x48},
      {key::kDown, 0x50},
      {key::kLeft, 0x4B},
      {key::kRight, 0x4D},
      {key::kPageUp, 0x49},
      {key::kPageDown, 0x51},
      {key::kHome, 0x47},
      {key::kEnd, 0x4F},
      {key::kInsert, 0x52},
      {key::kDelete, 0x53},
      {key::kBackTab, 0x0F},
      {key::kFind, 0x47},
      {key::kSelect, 0x4F},
      {key::kKeypadUpperLeft, 0x47},
      {key::kKeypadUpperRight, 0x49},
      {key::kKeypadLowerLeft, 0x4F},
      {key::kKeypadLowerRight, 0x51},
      {key::F(1), 0x3B},
      {key::F(10), 0x44},
      {key::F(11), 0x85},
      {key::F(12), 0x86},
      {key::F(13), 0x54},
      {key::F(22), 0x5D},
      {key::F(25), 0x5E},
      {key::F(34), 0x67},
      {key::F(49), 0x68},
      {key::F(58), 0x71},
      {key::kCtrlPageUp, 0x84},
      {key::kCtrlPageDown, 0x76},
      {key::kCtrlHome, 0x77},
      {key::kCtrlEnd, 0x75},
      {key::kCtrlLeft, 0x73},
      {key::kCtrlRight, 0x74},
  };
  const KeyDecoder decoder;
  for (const auto& c : cases) {
    const auto result = decoder.FromFunctionKey(c.keyCode);
    EXPECT_EQ(result.action, Action::kKey) << c.keyCode;
    // Without this flag the code would read as a character: 0x48, the scan code for kUp, is also
    // 'H'.
    EXPECT_TRUE(result.key.extended) << c.keyCode;
    EXPECT_EQ(result.key.code, c.scanCode) << c.keyCode;
  }
}

TEST(KeyDecoderTest, OtherFunctionKeys) {
  const KeyDecoder decoder;
  const auto backspace = decoder.FromFunctionKey(key::kBackspace);
  EXPECT_EQ(backspace.action, Action::kKey);
  EXPECT_EQ(backspace.key.code, 8);
  EXPECT_FALSE(backspace.key.extended);
  EXPECT_EQ(decoder.FromFunctionKey(key::kEnter).key.code, 13);
  // The keypad's operators type their characters.
  const std::pair<int, uint8_t> keypad[] = {
      {key::kKeypadPlus, '+'},
      {key::kKeypadMinus, '-'},
      {key::kKeypadTimes, '*'},
      {key::kKeypadDivide, '/'},
  };
  for (const auto& [code, ch] : keypad) {
    const auto result = decoder.FromFunctionKey(code);
    EXPECT_EQ(result.action, Action::kKey) << code;
    EXPECT_FALSE(result.key.extended) << code;
    EXPECT_EQ(result.key.code, ch) << code;
  }
  // Its digits and dot are the PC's keypad keys with NumLock off, with the character they type
  // in a text field.
  const std::tuple<int, uint8_t, uint8_t> pad[] = {
      {key::KeypadDigit(0), 0x52, '0'}, {key::KeypadDigit(1), 0x4F, '1'},
      {key::KeypadDigit(5), 0x4C, '5'}, {key::KeypadDigit(8), 0x48, '8'},
      {key::KeypadDigit(9), 0x49, '9'}, {key::kKeypadDot, 0x53, '.'},
  };
  // Digit 8 has the same scan code as kUp, 0x48, so keypadCharacter must carry the '8' for a text
  // field.
  for (const auto& [code, scanCode, ch] : pad) {
    const auto result = decoder.FromFunctionKey(code);
    EXPECT_EQ(result.action, Action::kKey) << code;
    EXPECT_TRUE(result.key.extended) << code;
    EXPECT_EQ(result.key.code, scanCode) << code;
    EXPECT_EQ(result.key.keypadCharacter, ch) << code;
  }
  // Ctrl-Shift-F1, F61 and keys the reader does not use are nothing.
  for (int code : {key::F(37), key::F(61), key::kOther, key::kNone}) {
    // F(37) and F(61) lie just outside the runs that have scan codes, F(25) to F(34) and F(49) to
    // F(58).
    EXPECT_EQ(decoder.FromFunctionKey(code).action, Action::kNothing) << code;
  }
}

struct CharacterCase {
  uint32_t ch;
  Action action;
  // Compared only for kKey; the 0 in other rows is a filler.
  uint8_t code;
};

TEST(KeyDecoderTest, Characters) {
  // 25 and 28 are listed to show that only 26 and 27 between them are taken out of the control
  // characters. 127 and 8 both arrive as 8.
  const CharacterCase cases[] = {
      {'a', Action::kKey, 'a'},
      {'~', Action::kKey, '~'},
      {' ', Action::kKey, ' '},
      {9, Action::kKey, 9},
      {13, Action::kKey, 13},
      {127, Action::kKey, 8},
      {8, Action::kKey, 8},
      {3, Action::kKey, 3},  // Ctrl-C reaches the break check
      {1, Action::kKey, 1},
      {25, Action::kKey, 25},
      {28, Action::kKey, 28},
      {31, Action::kKey, 31},
      {26, Action::kSuspend, 0},
      {27, Action::kEscape, 0},
      {0, Action::kNothing, 0},
      // Beyond ASCII the key reader types with TypedCharacterKeys (typed_keys_test.cpp).
      {0x00E9, Action::kNothing, 0},
      {0x0085, Action::kNothing, 0},  // e acute; C1
  };
  const KeyDecoder decoder;
  for (const auto& c : cases) {
    const auto result = decoder.FromCharacter(c.ch);
    EXPECT_EQ(result.action, c.action) << c.ch;
    if (c.action == Action::kKey) {
      EXPECT_EQ(result.key.code, c.code) << c.ch;
      EXPECT_FALSE(result.key.extended) << c.ch;
    }
  }
}

TEST(KeyDecoderTest, AltKeys) {
  // Scan codes follow the keyboard's rows, not the alphabet: 'q' to 'p' run from 0x10 to 0x19, and
  // '0' comes after '9'. Case makes no difference, as 'c' and 'C' show.
  const std::pair<uint32_t, uint8_t> cases[] = {
      {'q', 0x10}, {'p', 0x19}, {'a', 0x1E}, {'l', 0x26}, {'z', 0x2C}, {'m', 0x32},
      {'c', 0x2E}, {'C', 0x2E}, {'X', 0x2D}, {'1', 0x78}, {'9', 0x80}, {'0', 0x81},
  };
  for (const auto& [ch, scan] : cases) {
    const auto key = KeyDecoder::AltKey(ch);
    // Stops the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(key.has_value()) << ch;
    EXPECT_TRUE(key->extended);
    EXPECT_EQ(key->code, scan) << ch;
  }
  // A character with no Alt code gives an empty optional, not a key with code 0.
  for (uint32_t ch : {uint32_t{'['}, uint32_t{27}, uint32_t{' '}, uint32_t{0xE9}}) {
    EXPECT_FALSE(KeyDecoder::AltKey(ch).has_value()) << ch;
  }
}

}  // namespace
}  // namespace reader
