#include "host/terminal/key_decoder.h"

#include "host/key_codes.h"
#include "host/terminal/terminal_key.h"

namespace reader {

namespace {

KeyDecoder::Result Key(uint8_t code) {
  return {KeyDecoder::Action::kKey, KeyEvent{code, false}};
}
KeyDecoder::Result Scan(uint8_t scanCode) {
  return {KeyDecoder::Action::kKey, KeyEvent{scanCode, true}};
}
KeyDecoder::Result Nothing() {
  return {};
}

// The keypad's digits 0..9 as the PC's keypad keys with NumLock off: Ins, End, Down, PgDn,
// Left, the middle key, Right, Home, Up, PgUp.
constexpr uint8_t kKeypadScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

}  // namespace

KeyDecoder::Result KeyDecoder::FromFunctionKey(int keyCode) const {
  namespace key = terminal_key;
  // Function keys as xterm numbers them (terminal_key::FunctionKey): kf1..kf12 plain,
  // kf13..kf24 with Shift, kf25..kf36 with Ctrl, kf49..kf60 with Alt.
  if (keyCode >= key::KeypadDigit(0) && keyCode <= key::KeypadDigit(9)) {
    const int digit = keyCode - key::KeypadDigit(0);
    return {Action::kKey, KeyEvent::Keypad(kKeypadScan[digit], static_cast<uint8_t>('0' + digit))};
  }
  if (keyCode >= key::F(1) && keyCode <= key::F(60)) {
    const int n = keyCode - key::F(1);
    const int group = n / 12;
    if (group == 3) return Nothing();  // Ctrl-Shift
    return Scan(scan::kFunction[group == 4 ? 3 : group][n % 12]);
  }
  switch (keyCode) {
    case key::kUp:
      return Scan(scan::kUp);
    case key::kDown:
      return Scan(scan::kDown);
    case key::kLeft:
      return Scan(scan::kLeft);
    case key::kRight:
      return Scan(scan::kRight);
    case key::kPageUp:
    case key::kKeypadUpperRight:
      return Scan(scan::kPgUp);
    case key::kPageDown:
    case key::kKeypadLowerRight:
      return Scan(scan::kPgDn);
    case key::kHome:
    case key::kKeypadUpperLeft:
    case key::kFind:
      return Scan(scan::kHome);
    case key::kEnd:
    case key::kKeypadLowerLeft:
    case key::kSelect:
      return Scan(scan::kEnd);
    case key::kInsert:
      return Scan(scan::kIns);
    case key::kDelete:
      return Scan(scan::kDel);
    case key::kBackTab:
      return Scan(scan::kShiftTab);
    case key::kBackspace:
      return Key(8);
    case key::kEnter:
      return Key(13);
    case key::kCtrlPageUp:
      return Scan(scan::kCtrlPgUp);
    case key::kCtrlPageDown:
      return Scan(scan::kCtrlPgDn);
    case key::kCtrlHome:
      return Scan(scan::kCtrlHome);
    case key::kCtrlEnd:
      return Scan(scan::kCtrlEnd);
    case key::kCtrlLeft:
      return Scan(scan::kCtrlLeft);
    case key::kCtrlRight:
      return Scan(scan::kCtrlRight);
    case key::kKeypadPlus:
      return Key('+');
    case key::kKeypadMinus:
      return Key('-');
    case key::kKeypadTimes:
      return Key('*');
    case key::kKeypadDivide:
      return Key('/');
    case key::kKeypadDot:
      return {Action::kKey, KeyEvent::Keypad(scan::kDel, '.')};
    default:
      return Nothing();
  }
}

KeyDecoder::Result KeyDecoder::FromCharacter(uint32_t ch) const {
  switch (ch) {
    case 0:  // Ctrl-@ has no character code of its own here
      return Nothing();
    case kCtrlZ:
      return {Action::kSuspend, {}};
    case kEsc:
      return {Action::kEscape, {}};
    case 127:  // the terminal's Backspace
      return Key(8);
    default:
      break;
  }
  if (ch < 127) return Key(static_cast<uint8_t>(ch));
  // A character beyond ASCII is typed as on every host (TypedCharacterKeys), not here.
  return Nothing();
}

std::optional<KeyEvent> KeyDecoder::AltKey(uint32_t ch) {
  if (ch >= 'a' && ch <= 'z') return KeyEvent{scan::kLetter[ch - 'a'], true};
  if (ch >= 'A' && ch <= 'Z') return KeyEvent{scan::kLetter[ch - 'A'], true};
  if (ch >= '1' && ch <= '9') return KeyEvent{static_cast<uint8_t>(scan::kAlt1 + (ch - '1')), true};
  if (ch == '0') return KeyEvent{scan::kAlt0, true};
  return std::nullopt;
}

}  // namespace reader
