/*
 * Calls the dialogues of the bottom row directly on the fixture's reader and checks their text,
 * colours, cursor, accepted keys and what they leave behind. A test queues keys on the headless
 * host and runs the dialogue through Finishes. When the keys run out, ScriptExhausted breaks the
 * dialogue off in the middle of its wait, so a false result both proves that it was still waiting
 * and leaves its prompt on the screen for inspection. Dialogues that do end are compared with
 * bottomBar, the row as it stood before any question.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/key_loop.h"
#include "host/program_end.h"
#include "tests/dialogues/dialogue_fixture.h"
#include "tests/support/keys.h"
#include "tests/support/script_keys.h"
#include "ui/bottom_row_question.h"
#include "ui/dialogues.h"
#include "ui/text_window.h"

namespace reader::test {
namespace {

enum class Kind { kScope, kYesNo, kRange, kPrinter, kOverwrite };

// The string of keys lists the accepted answers as capitals and control codes; kYesNo has no \x1b
// in it, which is why Esc does not answer that question. The last flag goes with the console
// attribute left at the end: the text attribute for true, the question's own for false.
BottomRowQuestion QuestionOf(Kind kind, uint8_t promptAttr) {
  switch (kind) {
    case Kind::kScope:
      return {" <G>lobal or <L>ocal search? G ", promptAttr, 2, "\r\x1bGL", true};
    case Kind::kYesNo:
      return {" Pause after each page ? (Y/N) Y ", promptAttr, 2, "\rNY", true};
    case Kind::kRange:
      // The key string is split after \x1b because C is a hexadecimal digit: written in one piece,
      // the escape would swallow it and become \x1bC. The E of the printer question needs the same
      // split.
      return {" <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ", promptAttr, 2,
              "\r\x1b"
              "CSW",
              true};
    case Kind::kPrinter:
      return {" <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ",
              promptAttr, 2,
              "\r\x1b"
              "EH",
              false};
    case Kind::kOverwrite:
      return {" File already exists, Overwrite? (Y/N) Y ", promptAttr, 2, "\r\x1bNY", false};
  }
  // Reached only for a value that is none of the enumerators; it gives every path a return value.
  return {};
}

using BottomRowQuestionTest = DialogueTest;

TEST_F(BottomRowQuestionTest, WritesOverTheBarAndWaitsOnTheDefaultLetter) {
  for (Kind kind : {Kind::kScope, Kind::kYesNo, Kind::kRange, Kind::kPrinter, Kind::kOverwrite}) {
    const BottomRowQuestion q = QuestionOf(kind, t.state().promptAttr);
    const int length = static_cast<int>(q.text.size());
    DrawBars(r());  // the bar whole again after the question before
    // No key is queued, so the question is drawn and then broken off at its first wait.
    ASSERT_FALSE(Finishes([&] { AskBottomRowQuestion(r(), q); }));
    EXPECT_EQ(t.Text(1, rows(), length), std::string(q.text));
    EXPECT_TRUE(t.AttrRun(1, length, rows(), q.attr)) << q.text;
    EXPECT_EQ(t.Row(rows()).substr(length), bottomBar.substr(length)) << q.text;
    // Screen columns count from 1 and string indexes from 0, so column length - 1 holds
    // text[length - 2]. The scope question is 31 characters long: the cursor stands in column 30,
    // on the G before the closing blank.
    EXPECT_EQ(t.host.cursorColumn(), length - 1) << q.text;
    EXPECT_EQ(t.host.cursorRow(), rows());
    EXPECT_EQ(t.host.CharAt(length - 1, rows()), q.text[length - 2]);
    EXPECT_TRUE(t.host.cursorVisible());
  }
}

struct AnswerCase {
  const char* name;
  Kind kind;
  std::vector<ScriptKey> keys;
  int answer;  // -1: still waiting when the keys ran out
};

class BottomRowAnswerTest : public DialogueTest,
                            public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(BottomRowAnswerTest, AcceptsOnlyItsKeys) {
  const AnswerCase& c = GetParam();
  Press(t.host, c.keys);
  uint8_t answer = 0;
  const bool finished = Finishes(
      [&] { answer = AskBottomRowQuestion(r(), QuestionOf(c.kind, t.state().promptAttr)); });
  if (c.answer < 0) {
    EXPECT_FALSE(finished);
  } else {
    ASSERT_TRUE(finished);
    EXPECT_EQ(answer, c.answer);
  }
  // Refused keys must have been read and dropped too, not left for the next reader of the
  // keyboard.
  EXPECT_EQ(t.host.pendingKeys(), 0u);
}

constexpr uint8_t kEnter = key::kEnter, kEsc = key::kEsc;

// Letters come back as capitals whatever case was typed, while Enter comes back as itself and not
// as the default letter. Cases that begin with a refused key, such as y for the scope question,
// show that the wait goes on until an accepted one.
INSTANTIATE_TEST_SUITE_P(
    Keys, BottomRowAnswerTest,
    ::testing::Values(
        AnswerCase{"YesNoLowerY", Kind::kYesNo, {{'y'}}, 'Y'},
        AnswerCase{"YesNoLowerN", Kind::kYesNo, {{'n'}}, 'N'},
        AnswerCase{"YesNoEnter", Kind::kYesNo, {{kEnter}}, kEnter},
        AnswerCase{"YesNoEscIsNoAnswer", Kind::kYesNo, {{kEsc}, {'x'}, {'q'}}, -1},
        AnswerCase{"YesNoEscThenN", Kind::kYesNo, {{kEsc}, {'n'}}, 'N'},
        // Shift-F6 has the scan code of Y, Alt-2 that of y: extended keys never answer
        AnswerCase{"ExtendedKeysIgnored",
                   Kind::kYesNo,
                   {{key::kShiftF6, true}, {key::kAlt2, true}, {key::kUp, true}},
                   -1},
        AnswerCase{"ScopeLowerG", Kind::kScope, {{'g'}}, 'G'},
        AnswerCase{"ScopeLowerL", Kind::kScope, {{'y'}, {'l'}}, 'L'},
        AnswerCase{"ScopeEsc", Kind::kScope, {{kEsc}}, kEsc},
        AnswerCase{"RangeScreen", Kind::kRange, {{'c'}}, 'C'},
        AnswerCase{"RangeWhole", Kind::kRange, {{'x'}, {'W'}}, 'W'},
        AnswerCase{"RangeEnter", Kind::kRange, {{kEnter}}, kEnter},
        AnswerCase{"PrinterLaser", Kind::kPrinter, {{'h'}}, 'H'},
        AnswerCase{"PrinterEsc", Kind::kPrinter, {{'y'}, {kEsc}}, kEsc},
        AnswerCase{"OverwriteEsc", Kind::kOverwrite, {{kEsc}}, kEsc}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BottomRowQuestionTest, EndsWithTheBarsAndTheCursorOff) {
  struct Case {
    Kind kind;
    bool useTextAttr;
  };
  for (Case c : {Case{Kind::kScope, true}, Case{Kind::kPrinter, false}}) {
    const BottomRowQuestion q = QuestionOf(c.kind, t.state().promptAttr);
    t.host.Key(kEsc);
    ASSERT_TRUE(Finishes([&] { AskBottomRowQuestion(r(), q); }));
    EXPECT_EQ(t.Row(rows()), bottomBar);
    EXPECT_FALSE(t.host.cursorVisible());
    EXPECT_EQ(r().host.console.consoleAttr, c.useTextAttr ? t.state().textAttr : q.attr);
  }
}

TEST_F(BottomRowQuestionTest, YesNoAnswers) {
  struct Case {
    uint8_t key;
    bool yes;
  };
  for (Case c :
       {Case{kEnter, true}, Case{'y', true}, Case{'Y', true}, Case{'n', false}, Case{'N', false}}) {
    t.host.Key(c.key);
    // Starts as the opposite of the expected answer, so that a result never assigned fails the
    // check.
    bool yes = !c.yes;
    ASSERT_TRUE(Finishes([&] { yes = AskYesNo(r(), "Continue with next page"); }));
    EXPECT_EQ(yes, c.yes) << "key " << int(c.key);
  }
}

TEST_F(BottomRowQuestionTest, QuitPromptStandsInColumn15AndEndsOnYes) {
  // Shift-F6 has the scan code of Y; were it taken for the letter, AskQuit would end the program
  // here instead of waiting on.
  t.host.Extended(key::kShiftF6);
  ASSERT_FALSE(Finishes([&] { AskQuit(r()); }));
  EXPECT_EQ(t.Text(1, rows(), 17), "  Quit? (Y/N) Y  ");
  EXPECT_TRUE(t.AttrRun(1, 17, rows(), 0x07));
  EXPECT_EQ(t.host.cursorColumn(), 15);
  EXPECT_TRUE(t.host.cursorVisible());

  t.host.Key('n');
  ASSERT_TRUE(Finishes([&] { AskQuit(r()); }));
  EXPECT_EQ(t.Row(rows()), bottomBar);
  EXPECT_FALSE(t.host.cursorVisible());
  EXPECT_EQ(r().host.console.consoleAttr, 0x07);
  EXPECT_EQ(t.state().lastKey, 'N');

  // Esc returns to the reader just as N does, though the yes/no questions above ignore it.
  t.host.Key(kEsc);
  ASSERT_TRUE(Finishes([&] { AskQuit(r()); }));

  t.host.Key('y');
  // Finishes catches only ScriptExhausted, so the ProgramEnd thrown on yes is caught here, where
  // its exit code can be checked.
  try {
    AskQuit(r());
    ADD_FAILURE() << "yes did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_TRUE(t.host.cursorVisible());  // the console was restored
}

using ShowMessageTest = DialogueTest;

// The four queued keys are all read without closing the message. The last one carries the code of
// Esc, so the code alone is not enough: the extended flag has to be looked at as well.
TEST_F(ShowMessageTest, WaitsForAPlainEscOnly) {
  t.host.Key(kEnter);
  t.host.Key('Q');
  t.host.Extended(key::kUp);
  t.host.Extended(kEsc);  // an extended key with scan code 27
  ASSERT_FALSE(Finishes([&] { ShowMessage(r(), "Printer not ready"); }));
  EXPECT_EQ(t.host.pendingKeys(), 0u);
  EXPECT_EQ(t.Text(1, rows(), 34), "  Printer not ready.  Press Esc.  ");
  EXPECT_TRUE(t.AttrRun(1, 34, rows(), t.state().promptAttr));
  EXPECT_EQ(t.Row(rows()).substr(34), bottomBar.substr(34));

  t.host.Key(kEsc);
  ASSERT_TRUE(Finishes([&] { ShowMessage(r(), "Printer not ready"); }));
  EXPECT_EQ(t.Row(rows()), bottomBar);
}

using AskTextTest = DialogueTest;

TEST_F(AskTextTest, PageLengthAnswers) {
  struct Case {
    const char* keys;
    const char* answer;
    uint8_t cancelKey;
  };
  // The first typed character replaces the default, giving "72" and not "6672". Esc discards what
  // was typed and returns the default, so only cancelKey tells a cancelled input from an accepted
  // default.
  for (Case c : {Case{"72\r", "72", kEnter}, Case{"\r", "66", kEnter}, Case{"7\x1b", "66", kEsc},
                 Case{"\x1b", "66", kEsc}}) {
    t.host.Type(c.keys);
    std::string answer;
    ASSERT_TRUE(Finishes([&] { answer = AskText(r(), "Printing page length: ", "66"); }));
    EXPECT_EQ(answer, c.answer) << c.keys;
    EXPECT_EQ(t.state().cancelKey, c.cancelKey) << c.keys;
    EXPECT_EQ(t.Row(rows()), bottomBar);
    EXPECT_FALSE(t.host.cursorVisible());
    EXPECT_EQ(r().host.console.consoleAttr, t.state().textAttr);
  }
}

TEST_F(AskTextTest, FieldFollowsThePrompt) {
  ASSERT_FALSE(Finishes([&] { AskText(r(), "Printing page length: ", "66"); }));
  EXPECT_EQ(t.Text(1, rows(), 25), " Printing page length: 66");
  EXPECT_EQ(t.host.cursorColumn(), 26);  // behind the default answer
  // The prompt with its leading blank fills columns 1 to 23, and the field takes 24 to 60. Those
  // 37 columns match the longest answer that AskText accepts.
  EXPECT_TRUE(t.AttrRun(24, 60, rows(), 0x1F));
  EXPECT_EQ(t.Row(rows()).substr(60), bottomBar.substr(60));
}

TEST_F(AskTextTest, UpEndsTheInputWithTheEditedText) {
  t.host.Type("abc");
  t.host.Extended(key::kUp);
  std::string answer;
  ASSERT_TRUE(Finishes([&] { answer = AskText(r(), "Text to find: ", ""); }));
  EXPECT_EQ(answer, "abc");
  EXPECT_EQ(t.state().cancelKey, key::kUp);
  // The flag tells Up from a plain character with the same code.
  EXPECT_TRUE(t.reader().input.extendedKey());
}

TEST_F(AskTextTest, AnswerHoldsAtMost37Characters) {
  // The eight characters beyond the limit are dropped, and Enter still ends the input.
  t.host.Type(std::string(45, 'x') + "\r");
  std::string answer;
  ASSERT_TRUE(Finishes([&] { answer = AskText(r(), "Text to find: ", ""); }));
  EXPECT_EQ(answer, std::string(37, 'x'));
}

}  // namespace
}  // namespace reader::test
