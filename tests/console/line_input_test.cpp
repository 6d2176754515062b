/*
 * Drives the line editor on a headless host with scripted keys. A test queues its keys first, then
 * opens a field, which reads them until Enter, Esc, Up or Down ends it; the returned text, ending
 * key, cursor and screen cells are then compared. The script must hold an ending key, since
 * reading past it throws ScriptExhausted. LineInputTest supplies the host, screen layer and editor
 * for single tests and the EditFieldCases table, while PromptFieldTest builds its own for each
 * adapter.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"

namespace reader {
namespace {

// Keys of a script: a character, or an extended key's scan code (a keypad key's with the
// character it types in a field).
struct K {
  uint8_t code;
  bool extended = false;
  // 0 when the key has no such character. It is what tells keypad 1 from End, as both have scan
  // code 79 (0x4F).
  uint8_t keypad = 0;
};
const K kEnter{13}, kEsc{27}, kBackspace{8};
const K kHome{71, true}, kUp{72, true}, kLeft{75, true}, kRight{77, true}, kEnd{79, true},
    kDown{80, true}, kIns{82, true}, kDel{83, true}, kF1{0x3B, true};
K Ch(char c) {
  return K{static_cast<uint8_t>(c)};
}

class LineInputTest : public ::testing::Test {
 protected:
  explicit LineInputTest(Adapter adapter = Adapter::kVga) : h(Options(adapter)) {
    screen.InitScreenLayer();
    screen.InitConsoleFlags();
  }
  static HeadlessHost::Options Options(Adapter adapter) {
    HeadlessHost::Options o;
    o.adapter = adapter;
    return o;
  }

  void Press(const std::vector<K>& keys) {
    for (const K& k : keys) {
      // Tested before extended, which keypad keys also set; the other order would lose the typed
      // character.
      if (k.keypad != 0) {
        h.Keypad(k.code, k.keypad);
      } else if (k.extended) {
        h.Extended(k.code);
      } else {
        h.Key(k.code);
      }
    }
  }

  // Edits a field at column 10 of row 25.
  std::string Edit(const std::string& initial, int width, const std::vector<K>& keys) {
    Press(keys);
    return input.EditField(10, 25, width, initial, key);
  }

  std::string Text(int col, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(h.CharAt(col + i, row)));
    return s;
  }

  HeadlessHost h;
  ScreenLayer screen{h.host()};
  LineInput input{h.host(), screen};
  uint8_t key = 0;
};

TEST_F(LineInputTest, ReadKeyCodeTellsExtendedFromCharacterKeys) {
  // Up's scan code and 'H' are both 72, so extendedKey() alone tells them apart.
  Press({kUp, Ch('H'), K{0x81}});
  EXPECT_EQ(input.ReadKeyCode(), 72);
  EXPECT_TRUE(input.extendedKey());
  EXPECT_EQ(input.ReadKeyCode(), 72);
  EXPECT_FALSE(input.extendedKey());
  EXPECT_EQ(input.ReadKeyCode(), 0x81);
  EXPECT_FALSE(input.extendedKey());
  EXPECT_THROW(input.ReadKeyCode(), ScriptExhausted);
}

struct EditCase {
  const char* name;
  std::string initial;
  int width;
  std::vector<K> keys;
  std::string result;
  int cursorColumn;  // absolute, after the last key; the field starts at column 10
  friend std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }
};

class EditFieldCases : public LineInputTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldCases, ResultAndCursor) {
  const EditCase& c = GetParam();
  EXPECT_EQ(Edit(c.initial, c.width, c.keys), c.result);
  EXPECT_EQ(h.cursorColumn(), c.cursorColumn);
  EXPECT_EQ(h.cursorRow(), 25);
  // Holds only if a case's last key is the one that ends the field.
  EXPECT_EQ(key, c.keys.back().code);
  EXPECT_EQ(input.extendedKey(), c.keys.back().extended);
  EXPECT_EQ(Text(10, 25, static_cast<int>(c.result.size())), c.result);
}

// The cursor starts behind the initial text, so basket puts it on column 16. An accepted character
// as the first key replaces the whole text; the other first keys here keep it. InsertInMiddle
// starts on 14, moves left to 12, puts x there and ends on 13. A full five-cell field starts on
// 15, one past its last cell, but typing, Right and End stop on 14.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditFieldCases,
    ::testing::Values(
        EditCase{"FirstCharacterReplaces", "basket", 20, {Ch('x'), kEnter}, "x", 11},
        EditCase{"FirstEndKeeps", "basket", 20, {kEnd, Ch('x'), kEnter}, "basketx", 17},
        EditCase{"FirstBackspaceKeeps", "basket", 20, {kBackspace, kEnter}, "baske", 15},
        EditCase{"FirstDelAtEndKeeps", "basket", 20, {kDel, kEnter}, "basket", 16},
        EditCase{"InsertInMiddle", "abcd", 10, {kLeft, kLeft, Ch('x'), kEnter}, "abxcd", 13},
        EditCase{
            "InsertFullFieldIgnored", "abcde", 5, {kLeft, Ch('z'), Ch('y'), kEnter}, "abcde", 14},
        EditCase{"InsertAtLastCellStays", "abcd", 5, {kHome, kEnd, Ch('x'), kEnter}, "abcdx", 14},
        EditCase{"FullInitialCursorBehindField", "abcde", 5, {kEnter}, "abcde", 15},
        EditCase{"LeftOntoLastCharacter", "abcde", 5, {kLeft, kEnter}, "abcde", 14},
        EditCase{
            "RightStopsAtTextEnd", "ab", 10, {kHome, kRight, kRight, kRight, kEnter}, "ab", 12},
        EditCase{"RightStopsAtLastCell",
                 "abcde",
                 5,
                 {kHome, kRight, kRight, kRight, kRight, kRight, kEnter},
                 "abcde",
                 14},
        EditCase{"EndOfFullField", "abcde", 5, {kHome, kEnd, kEnter}, "abcde", 14},
        EditCase{"LeftStopsAtFirst", "ab", 10, {kLeft, kLeft, kLeft, kEnter}, "ab", 10},
        EditCase{"DelAtHome", "abc", 10, {kHome, kDel, kEnter}, "bc", 10},
        EditCase{"BackspaceInMiddle", "abc", 10, {kLeft, kBackspace, kEnter}, "ac", 11},
        EditCase{"BackspaceAtHomeDoesNothing", "abc", 10, {kHome, kBackspace, kEnter}, "abc", 10},
        EditCase{"TildeAndHighCodesRefused",
                 "q",
                 10,
                 {Ch('~'), K{127}, K{128}, K{0x81}, K{255}, Ch('a'), Ch('}'), kEnter},
                 "qa}",
                 13},
        EditCase{"UnknownKeysIgnored", "ab", 10, {kF1, K{9}, K{1}, Ch('c'), kEnter}, "abc", 13},
        EditCase{
            "KeypadDigitsAndDotTypeThemselves",
            "",
            10,
            {Ch('a'), K{0x4F, true, '1'}, K{0x48, true, '8'}, K{0x53, true, '.'}, Ch('b'), kEnter},
            "a18.b",
            15},
        EditCase{"UpEndsWithEditedText", "abc", 10, {kBackspace, kUp}, "ab", 12},
        EditCase{"DownEnds", "", 10, {Ch('H'), Ch('P'), kDown}, "HP", 12},
        EditCase{"TypedPastWidthIgnored",
                 "",
                 3,
                 {Ch('a'), Ch('b'), Ch('c'), Ch('d'), kEnter},
                 "abc",
                 12}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LineInputTest, OverwriteOnTheLastCellKeepsReplacingIt) {
  // Left moves from column 15 to 14, x replaces e, and the cursor stays, so y replaces x. The
  // sixth cell read is the one after the field, which must stay blank.
  input.insertMode = false;
  EXPECT_EQ(Edit("abcde", 5, {kLeft, Ch('x'), Ch('y'), kEnter}), "abcdy");
  EXPECT_EQ(h.cursorColumn(), 14);
  EXPECT_EQ(Text(10, 25, 6), "abcdy ");
}

TEST_F(LineInputTest, OverwriteReplacesAndAppends) {
  input.insertMode = false;
  EXPECT_EQ(Edit("abcd", 10, {kHome, kRight, Ch('X'), Ch('Y'), Ch('Z'), Ch('W'), kEnter}), "aXYZW");
  EXPECT_EQ(h.cursorColumn(), 15);
}

TEST_F(LineInputTest, EscRestoresTheInitialTextOnScreen) {
  EXPECT_EQ(Edit("abc", 8, {kEnd, Ch('d'), Ch('e'), kHome, kDel, kEsc}), "abc");
  EXPECT_EQ(key, 27);
  EXPECT_FALSE(input.extendedKey());
  // Esc must also blank the cells of the typed letters that the initial text lacks. The ninth cell
  // lies after the field.
  EXPECT_EQ(Text(10, 25, 9), "abc      ");
}

TEST_F(LineInputTest, EscAfterReplacingFirstKey) {
  EXPECT_EQ(Edit("basket", 10, {Ch('z'), kEsc}), "basket");
  EXPECT_EQ(Text(10, 25, 10), "basket    ");
}

TEST_F(LineInputTest, DelWipesTheOldLastCharacter) {
  EXPECT_EQ(Edit("abc", 10, {kHome, kDel, kDel, kEnter}), "c");
  // Each Del shifts the rest left, so the cell the last character leaves has to be blanked.
  EXPECT_EQ(Text(10, 25, 4), "c   ");
}

TEST_F(LineInputTest, FirstCharacterBlanksTheWholeField) {
  EXPECT_EQ(Edit("abcdefgh", 8, {Ch('x'), kEnter}), "x");
  EXPECT_EQ(Text(10, 25, 8), "x       ");
}

TEST_F(LineInputTest, InsertModeIsKeptFromOneFieldToTheNext) {
  EXPECT_TRUE(input.insertMode);
  // The mode lives in input and not in the field, so Ins here makes the next field overwrite.
  // kHome comes before X there so that X does not replace the whole text.
  EXPECT_EQ(Edit("abc", 10, {kIns, kEnter}), "abc");
  EXPECT_FALSE(input.insertMode);
  EXPECT_EQ(Edit("abc", 10, {kHome, Ch('X'), kEnter}), "Xbc");  // overwrite
  EXPECT_EQ(Edit("abc", 10, {kIns, kHome, Ch('X'), kEnter}), "Xabc");
  EXPECT_TRUE(input.insertMode);
}

TEST_F(LineInputTest, FieldInsideAWindowCountsFromIt) {
  // The window starts on screen row 2, so its row 3 is screen row 4; CharAt and the cursor getters
  // use screen positions.
  h.console().SetWindow(1, 2, 80, 24);
  Press({Ch('a'), kEnter});
  EXPECT_EQ(input.EditField(5, 3, 10, "", key), "a");
  EXPECT_EQ(h.CharAt(5, 4), 'a');
  EXPECT_EQ(h.cursorColumn(), 6);
  EXPECT_EQ(h.cursorRow(), 4);
}

struct ColourCase {
  Adapter adapter;
  const char* name;
  uint8_t fieldAttr;
  uint8_t cursorStart, cursorEnd;
  friend std::ostream& operator<<(std::ostream& os, const ColourCase& c) { return os << c.name; }
};

class PromptFieldTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PromptFieldTest, FieldColoursCursorAndTheAnswerLeftBehind) {
  const ColourCase& c = GetParam();
  HeadlessHost::Options options;
  options.adapter = c.adapter;
  HeadlessHost h(options);
  ScreenLayer screen(h.host());
  screen.InitScreenLayer();
  screen.InitConsoleFlags();
  LineInput input(h.host(), screen);
  h.console().consoleAttr = 0xB4;  // bright background 3, foreground 4
  std::string text = "old";
  uint8_t key = 0;

  // Running out of keys stops PromptField before it can close the field, so its colours and cursor
  // can be read. The a replaces old, as a first character does in EditField.
  h.Type("ab");  // the script ends while the field is open
  EXPECT_THROW(input.PromptField(1, 25, 6, "Find: ", text, key), ScriptExhausted);
  // 0xB4 without bit 7 is 0x34, and the foreground bits set to 15 make it 0x3F.
  EXPECT_EQ(h.AttrAt(1, 25), 0x3F);  // white on the current background, no blink bit
  EXPECT_EQ(h.AttrAt(6, 25), 0x3F);
  // The six-character prompt fills columns 1 to 6, so the six-cell field spans 7 to 12 and column
  // 13 lies outside it.
  for (int col = 7; col <= 12; ++col) EXPECT_EQ(h.AttrAt(col, 25), c.fieldAttr) << col;
  EXPECT_EQ(h.AttrAt(13, 25), 0x07);
  EXPECT_EQ(h.RowText(25).substr(0, 13), "Find: ab     ");
  EXPECT_EQ(h.pc().cursorStart(), c.cursorStart);
  EXPECT_EQ(h.pc().cursorEnd(), c.cursorEnd);
  EXPECT_EQ(h.cursorColumn(), 9);

  h.console().consoleAttr = 0xB4;
  text = "old";
  // Backspace as the first key keeps old and makes it ol, then x is added. The hex escape ends at
  // 8, as x is not a hex digit.
  h.Type("\x08x\r");
  input.PromptField(1, 25, 6, "Find: ", text, key);
  EXPECT_EQ(text, "olx");
  EXPECT_EQ(key, 13);
  EXPECT_EQ(h.console().consoleAttr, 0xB4);
  EXPECT_EQ(h.RowText(25).substr(0, 13), "Find: olx    ");
  // Prompt and answer are both left in the caller's colour, bit 7 included.
  for (int col = 1; col <= 12; ++col) EXPECT_EQ(h.AttrAt(col, 25), 0xB4) << col;
  // The cursor ends just after the six-cell field and not after the three-letter answer.
  EXPECT_EQ(h.cursorColumn(), 13);
}

INSTANTIATE_TEST_SUITE_P(Adapters, PromptFieldTest,
                         ::testing::Values(ColourCase{Adapter::kMonochrome, "Mono", 0x70, 12, 13},
                                           ColourCase{Adapter::kCga, "Cga", 0x1F, 6, 7},
                                           ColourCase{Adapter::kVga, "Vga", 0x1F, 6, 7}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace reader
