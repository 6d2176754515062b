/*
 * Asks a one-key question on the bottom screen row: the wait loops until an accepted key arrives,
 * the close gives the row back to the bars, and a caller with work in between can run the two
 * steps itself.
 */
#include "ui/bottom_row_question.h"

#include "console/upper_case.h"
#include "ui/console_attributes.h"
#include "ui/screen_layout.h"
#include "ui/text_window.h"

namespace reader {

uint8_t WaitForBottomRowAnswer(Reader& r, const BottomRowQuestion& question) {
  const int row = r.state.screenRows;
  r.host.console.consoleAttr = question.attr;
  r.screen.GotoCell(1, row);
  WriteAtCursor(r, question.text);
  // With a text of 20 characters ending in "Y " the cursor stands in column 21 after writing, and
  // a back of 2 puts it on the Y in column 19.
  r.screen.GotoCell(r.screen.CursorColumn() - question.back, row);
  r.screen.CursorOn();
  const KeepOnResize shown(r, {.left = 1, .right = static_cast<int>(question.text.size())});
  for (;;) {
    const uint8_t code = UpperCaseByte(r.input.ReadKeyCode());
    if (question.recordLastKey) r.state.lastKey = code;
    if (r.input.extendedKey()) continue;
    if (code != 0 && question.acceptedKeys.find(static_cast<char>(code)) != std::string_view::npos)
      return code;
  }
}

void CloseBottomRowQuestion(Reader& r, const BottomRowQuestion& question) {
  r.screen.CursorOff();
  if (question.useTextAttr) UseTextAttr(r);
  DrawBars(r);
}

uint8_t AskBottomRowQuestion(Reader& r, const BottomRowQuestion& question) {
  const uint8_t answer = WaitForBottomRowAnswer(r, question);
  CloseBottomRowQuestion(r, question);
  return answer;
}

}  // namespace reader
