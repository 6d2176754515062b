/*
 * Puts messages, text prompts and yes/no questions on the bottom row; each call blocks until it is
 * answered and ends by drawing the bars again over its text.
 */
#include "ui/dialogues.h"

#include "host/key_codes.h"
#include "ui/bottom_row_question.h"
#include "ui/console_attributes.h"
#include "ui/screen_layout.h"
#include "ui/text_window.h"

namespace reader {

namespace {
constexpr int kAnswerFieldWidth = 37;
}  // namespace

void ShowMessage(Reader& r, std::string_view message) {
  std::string text = "  ";
  text += message.substr(0, 80);
  text += ".  Press Esc.  ";
  r.screen.WriteAttrString(1, r.state.screenRows, r.state.promptAttr, text);
  const KeepOnResize shown(r, {.left = 1, .right = static_cast<int>(text.size())});
  for (;;) {
    const uint8_t code = r.input.ReadKeyCode();
    if (code == kEsc && !r.input.extendedKey()) break;
  }
  DrawBars(r);
}

std::string AskText(Reader& r, std::string_view prompt, std::string_view defaultAnswer) {
  r.host.console.consoleAttr = r.state.promptAttr;
  std::string label = " ";
  label += prompt;
  std::string answer(defaultAnswer);
  // A prompt of 10 characters makes a label of 11, so columns 1 to 48 are kept: the label and the
  // 37-character field.
  const KeepOnResize shown(r, {.left = 1, .right = static_cast<int>(label.size()) + kAnswerFieldWidth});
  r.input.PromptField(1, r.state.screenRows, kAnswerFieldWidth, label, answer, r.state.cancelKey);
  r.screen.CursorOff();
  UseTextAttr(r);
  DrawBars(r);
  return answer;
}

bool AskYesNo(Reader& r, std::string_view question) {
  std::string text = " ";
  text += question;
  text += " ? (Y/N) Y ";
  // The question only holds a view of the text, so the string has to live until the answer is in.
  // Esc is not among the accepted keys and is ignored.
  BottomRowQuestion ask{.text = text,
                        .attr = r.state.promptAttr,
                        .back = 2,
                        .acceptedKeys = "\rNY",
                        .useTextAttr = true};
  return AskBottomRowQuestion(r, ask) != 'N';
}

}  // namespace reader
