#include "app/key_loop.h"

#include <algorithm>

#include "app/start_up.h"
#include "console/upper_case.h"
#include "host/key_codes.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "search/find_text.h"
#include "ui/bottom_row_question.h"
#include "ui/colour_schemes.h"
#include "ui/console_attributes.h"
#include "ui/contents_menu.h"
#include "ui/help_box.h"
#include "ui/info_box.h"
#include "ui/mouse_keys.h"
#include "ui/reader.h"
#include "ui/text_window.h"
#include "volume/draw_text_row.h"

namespace reader {

namespace {

// The scan codes (host/key_codes.h) are compared after upper-casing. The upper-casing folds
// 0x61..0x7A onto 0x41..0x5A, so Alt-F1, Alt-F9, Alt-F4, Alt-F6, Alt-F10, Alt-F2, Ctrl-F10,
// Alt-F8 and Ctrl-PgDn (0x76) arrive as the codes of Up, Down, Left, Right, PgDn, PgUp, Home, End
// and Shift-F3.

constexpr uint8_t kCtrlB = 2;
constexpr uint8_t kCtrlD = 4;
constexpr uint8_t kCtrlF = 6;
constexpr uint8_t kCtrlN = 14;
constexpr uint8_t kCtrlP = 16;
constexpr uint8_t kCtrlU = 21;

// Right and Tab act while columnOffset is at most 185: Right stops at 186, Tab at 193.
constexpr int kLastSidewaysStart = 185;

int PageStep(const ReaderState& s) {
  return s.screenRows - 3;
}

void LineUp(Reader& r) {
  ReaderState& s = r.state;
  if (s.topIndex == 0) return;
  ScrollTextRows(r, true);
  --s.topLine;
  --s.topIndex;
  DrawTextRow(r.volume, s, r.screen, static_cast<uint16_t>(s.topIndex + 1), 2);
}

void SetTopLine(Reader& r, int line) {
  r.state.topLine = static_cast<uint16_t>(line);
  r.state.topIndex = static_cast<uint16_t>(line - 1);
  RedrawText(r);
}

void PageDown(Reader& r) {
  const ReaderState& s = r.state;
  if (s.topLine + PageStep(s) < s.lineCount) SetTopLine(r, s.topLine + PageStep(s));
}

void PageUp(Reader& r) {
  const ReaderState& s = r.state;
  if (s.topIndex == 0) return;
  SetTopLine(r, s.topLine < s.screenRows - 2 ? 1 : s.topLine - PageStep(s));
}

void LastPage(Reader& r) {
  const ReaderState& s = r.state;
  if (s.screenRows - 2 < s.lineCount) SetTopLine(r, s.lineCount - PageStep(s));
}

// Half of the text rows, at least one line: less's d and u.
int HalfWindow(const ReaderState& s) {
  return std::max(1, (s.screenRows - 2) / 2);
}

// Down by up to `lines`, no further than End goes.
void HalfWindowDown(Reader& r) {
  const ReaderState& s = r.state;
  if (s.screenRows - 2 >= s.lineCount) return;
  const int last = s.lineCount - PageStep(s);
  if (s.topLine < last) SetTopLine(r, std::min(s.topLine + HalfWindow(s), last));
}

void HalfWindowUp(Reader& r) {
  const ReaderState& s = r.state;
  if (s.topLine > 1) SetTopLine(r, std::max(s.topLine - HalfWindow(s), 1));
}

void RepeatFind(Reader& r) {
  ReaderState& s = r.state;
  if (s.searchText.empty()) return;
  s.repeatSearch = true;
  FindText(r);
  s.repeatSearch = false;
}

// The keys of less that the table below leaves free, as they are typed (before the
// upper-casing; upper-case N, B, J, K, D and U stay free): g is Home, G End. True when the key was
// one of them.
bool DispatchPagerKey(Reader& r, uint8_t key) {
  switch (key) {
    case '/':
      FindText(r);
      return true;
    case 'n':
      RepeatFind(r);
      return true;
    case 'g':
    case '<':
      SetTopLine(r, 1);
      return true;
    case 'G':
    case '>':
      LastPage(r);
      return true;
    case 'b':
    case kCtrlB:
      PageUp(r);
      return true;
    case kCtrlF:
      PageDown(r);
      return true;
    case 'j':
    case kCtrlN:
      LineDown(r);
      return true;
    case 'k':
    case kCtrlP:
      LineUp(r);
      return true;
    case 'd':
    case kCtrlD:
      HalfWindowDown(r);
      return true;
    case 'u':
    case kCtrlU:
      HalfWindowUp(r);
      return true;
    default:
      return false;
  }
}

void NextColourScheme(Reader& r) {
  if (!r.screen.IsColourAdapter()) return;
  ManuscriptHeader& header = r.volume.header;
  const uint8_t scheme = header.schemeNumber();
  header.setSchemeNumber(scheme >= kLastColourScheme ? 0 : static_cast<uint8_t>(scheme + 1));
  ApplyColourScheme(r, header.schemeNumber());
  UpdatePromptAttr(r);
  DrawBars(r);
  RedrawText(r);
}

void SetColumnOffset(Reader& r, int offset) {
  r.state.columnOffset = static_cast<uint8_t>(offset);
  RedrawText(r);
}

void DispatchExtended(Reader& r, uint8_t code) {
  const ReaderState& s = r.state;
  switch (code) {
    case scan::kUp:
      LineUp(r);
      break;
    case scan::kDown:
      LineDown(r);
      break;
    case scan::kLeft:
      if (s.columnOffset > 0) SetColumnOffset(r, s.columnOffset - 1);
      break;
    case scan::kRight:
      if (s.columnOffset <= kLastSidewaysStart) SetColumnOffset(r, s.columnOffset + 1);
      break;
    case scan::kPgDn:
      PageDown(r);
      break;
    case scan::kPgUp:
      PageUp(r);
      break;
    case scan::kHome:
    case scan::kCtrlPgUp:
      SetTopLine(r, 1);
      break;
    case scan::kEnd:
    case scan::kShiftF3:
      LastPage(r);
      break;
    case scan::kAltC:
      NextColourScheme(r);
      break;
    case scan::kF1:
      ShowHelpBox(r);
      break;
    case scan::kShiftTab:
      SetColumnOffset(r, s.columnOffset > 7 ? s.columnOffset - 8 : 0);
      break;
    default:
      break;
  }
}

void DispatchPlain(Reader& r, uint8_t code) {
  ReaderState& s = r.state;
  switch (code) {
    case 'I':
      ShowInfoBox(r);
      break;
    case 'H':
    case '?':
      ShowHelpBox(r);
      break;
    case 'F':
      FindText(r);
      break;
    case 'R':
      RepeatFind(r);
      break;
    case 'T':
      if (r.volume.header.offersSendToFile()) {
        SendToFile(r);
      }
      break;
    case 'P':
      if (r.volume.header.offersPrinting()) {
        PrintText(r);
      }
      break;
    case 'M':
      if (r.volume.header.menuEntryCount() > 1) {
        RunContentsMenu(r);
      }
      break;
    case ' ':
      LineDown(r);
      break;
    case kTab:
      if (s.columnOffset <= kLastSidewaysStart) SetColumnOffset(r, s.columnOffset + 8);
      break;
    case kEsc:
      AskQuit(r);
      break;
    default:  // Q ends the loop after the status refresh
      break;
  }
}

// One pass of the loop after the key is read; true after a plain Q.
bool RunKey(Reader& r, const KeyEvent& key) {
  ReaderState& s = r.state;
  const uint8_t code = UpperCaseByte(key.code);
  const bool extended = key.extended;
  s.lastKey = code;
  if (extended) {
    DispatchExtended(r, code);
  } else if (!DispatchPagerKey(r, key.code)) {
    DispatchPlain(r, code);
  }
  DrawStatus(r);
  return !extended && code == 'Q';
}

}  // namespace

void RunKeyLoop(Reader& r) {
  ReaderState& s = r.state;
  for (;;) {
    s.keyLoopWaiting = true;
    const KeyEvent key = r.input.ReadKeyOrMouse();
    s.keyLoopWaiting = false;
    if (!key.mouse) {
      if (RunKey(r, key)) return;
      continue;
    }
    // A mouse event runs the keys it stands for, each a pass of its own.
    for (const KeyEvent& mouseKey : ReaderKeysForMouse(r, *key.mouse)) {
      if (RunKey(r, mouseKey)) return;
    }
  }
}

void AskQuit(Reader& r) {
  const BottomRowQuestion quit{.text = "  Quit? (Y/N) Y  ",
                               .attr = ScreenLayer::MakeAttr(7, 0),
                               .back = 3,
                               .acceptedKeys = "\r\x1bNY",
                               .useTextAttr = false,
                               .recordLastKey = true};
  const uint8_t answer = WaitForBottomRowAnswer(r, quit);
  if (answer == kEnter || answer == 'Y') {
    RestoreConsole(r);
    r.host.console.Halt(0);
  }
  // consoleAttr stays 0x07; every later writer at the cursor sets its own attribute first.
  CloseBottomRowQuestion(r, quit);
}

}  // namespace reader
