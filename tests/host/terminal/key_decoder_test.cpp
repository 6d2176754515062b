#include "host/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace reader {
namespace {

using Action = KeyDecoder::Action;

// Codes standing in for the ones ncurses gives the terminal's extended key names.
constexpr KeyDecoder::ModifiedKeys kModified = {600, 601, 602, 603, 604, 605};

struct FunctionKeyCase {
  int keyCode;
  uint8_t scanCode;
};

TEST(KeyDecoderTest, FunctionKeysGiveScanCodes) {
  const FunctionKeyCase cases[] = {
      {KEY_UP, 0x48},     {KEY_DOWN, 0x50},  {KEY_LEFT, 0x4B},  {KEY_RIGHT, 0x4D},
      {KEY_PPAGE, 0x49},  {KEY_NPAGE, 0x51}, {KEY_HOME, 0x47},  {KEY_END, 0x4F},
      {KEY_IC, 0x52},     {KEY_DC, 0x53},    {KEY_BTAB, 0x0F},  {KEY_FIND, 0x47},
      {KEY_SELECT, 0x4F}, {KEY_F(1), 0x3B},  {KEY_F(10), 0x44}, {KEY_F(11), 0x85},
      {KEY_F(12), 0x86},  {KEY_F(13), 0x54}, {KEY_F(22), 0x5D}, {KEY_F(25), 0x5E},
      {KEY_F(34), 0x67},  {KEY_F(49), 0x68}, {KEY_F(58), 0x71}, {600, 0x84},
      {601, 0x76},        {602, 0x77},       {603, 0x75},       {604, 0x73},
      {605, 0x74},
  };
  const KeyDecoder decoder(kModified);
  for (const auto& c : cases) {
    const auto result = decoder.FromFunctionKey(c.keyCode);
    EXPECT_EQ(result.action, Action::kKey) << c.keyCode;
    EXPECT_TRUE(result.key.extended) << c.keyCode;
    EXPECT_EQ(result.key.code, c.scanCode) << c.keyCode;
  }
}

TEST(KeyDecoderTest, OtherFunctionKeys) {
  const KeyDecoder decoder(kModified);
  EXPECT_EQ(decoder.FromFunctionKey(KEY_RESIZE).action, Action::kResize);
  const auto backspace = decoder.FromFunctionKey(KEY_BACKSPACE);
  EXPECT_EQ(backspace.action, Action::kKey);
  EXPECT_EQ(backspace.key.code, 8);
  EXPECT_FALSE(backspace.key.extended);
  EXPECT_EQ(decoder.FromFunctionKey(KEY_ENTER).key.code, 13);
  // Ctrl-Shift-F1 and keys the table does not know are nothing.
  EXPECT_EQ(decoder.FromFunctionKey(KEY_F(37)).action, Action::kNothing);
  // A mouse report is for the host to take.
  EXPECT_EQ(decoder.FromFunctionKey(KEY_MOUSE).action, Action::kMouse);
  // Without extended key names no code is taken for a modified key.
  EXPECT_EQ(KeyDecoder().FromFunctionKey(604).action, Action::kNothing);
}

struct CharacterCase {
  uint32_t ch;
  Action action;
  uint8_t code;
};

TEST(KeyDecoderTest, Characters) {
  const CharacterCase cases[] = {
      {'a', Action::kKey, 'a'},      {'~', Action::kKey, '~'},      {' ', Action::kKey, ' '},
      {9, Action::kKey, 9},          {13, Action::kKey, 13},        {127, Action::kKey, 8},
      {8, Action::kKey, 8},          {3, Action::kKey, 3},  // Ctrl-C reaches the break check
      {1, Action::kKey, 1},          {25, Action::kKey, 25},        {28, Action::kKey, 28},
      {31, Action::kKey, 31},        {26, Action::kSuspend, 0},     {27, Action::kEscape, 0},
      {0, Action::kNothing, 0},      {0x00E9, Action::kKey, 0x82},  // e acute
      {0x00FC, Action::kKey, 0x81},  {0x2593, Action::kKey, 0xB2},  {0x00A0, Action::kKey, 0xFF},
      {0x00A7, Action::kNothing, 0},                                 // section sign: 0x15
      {0x20AC, Action::kNothing, 0}, {0x0085, Action::kNothing, 0},  // no glyph; C1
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
  const std::pair<uint32_t, uint8_t> cases[] = {
      {'q', 0x10}, {'p', 0x19}, {'a', 0x1E}, {'l', 0x26}, {'z', 0x2C}, {'m', 0x32},
      {'c', 0x2E}, {'C', 0x2E}, {'X', 0x2D}, {'1', 0x78}, {'9', 0x80}, {'0', 0x81},
  };
  for (const auto& [ch, scan] : cases) {
    const auto key = KeyDecoder::AltKey(ch);
    ASSERT_TRUE(key.has_value()) << ch;
    EXPECT_TRUE(key->extended);
    EXPECT_EQ(key->code, scan) << ch;
  }
  for (uint32_t ch : {uint32_t{'['}, uint32_t{27}, uint32_t{' '}, uint32_t{0xE9}}) {
    EXPECT_FALSE(KeyDecoder::AltKey(ch).has_value()) << ch;
  }
}

}  // namespace
}  // namespace reader
