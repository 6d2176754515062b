#pragma once

namespace reader::terminal_key {

// The codes of the keys that a terminal sends as sequences its terminfo entry names: what the
// terminal screen reports as a function key. Codes below kF1 name one key each; kF1 + n - 1 is
// function key n (kf1..kf63).
inline constexpr int kNone = 0;
inline constexpr int kUp = 1;
inline constexpr int kDown = 2;
inline constexpr int kLeft = 3;
inline constexpr int kRight = 4;
inline constexpr int kPageUp = 5;
inline constexpr int kPageDown = 6;
inline constexpr int kHome = 7;
inline constexpr int kEnd = 8;
inline constexpr int kKeypadUpperLeft = 9;  // ka1, ka3, kc1, kc3: the keypad's corners
inline constexpr int kKeypadUpperRight = 10;
inline constexpr int kKeypadLowerLeft = 11;
inline constexpr int kKeypadLowerRight = 12;
inline constexpr int kFind = 13;
inline constexpr int kSelect = 14;
inline constexpr int kInsert = 15;
inline constexpr int kDelete = 16;
inline constexpr int kBackTab = 17;
inline constexpr int kBackspace = 18;
inline constexpr int kEnter = 19;
inline constexpr int kMouse = 20;  // the start of a mouse report: read on as a report
inline constexpr int kCtrlPageUp = 21;
inline constexpr int kCtrlPageDown = 22;
inline constexpr int kCtrlHome = 23;
inline constexpr int kCtrlEnd = 24;
inline constexpr int kCtrlLeft = 25;
inline constexpr int kCtrlRight = 26;
inline constexpr int kKeypadPlus = 27;
inline constexpr int kKeypadMinus = 28;
inline constexpr int kKeypadTimes = 29;
inline constexpr int kKeypadDivide = 30;
inline constexpr int kKeypadDot = 31;
inline constexpr int kKeypadZero = 32;  // the keypad's digits are kKeypadZero + 0..9
inline constexpr int kOther = 48;       // a key the entry names that the reader does not use
inline constexpr int kF1 = 64;
inline constexpr int kLastF = kF1 + 62;  // kf63

constexpr int F(int n) {
  return kF1 + n - 1;
}
constexpr int KeypadDigit(int digit) {
  return kKeypadZero + digit;
}

// Modifiers as xterm's sequences number them (their parameter less one).
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// Function key n (1..12) with modifiers, numbered as xterm numbers kf1..kf63: 12 keys each
// plain, with Shift, Ctrl, Ctrl-Shift and Alt, then Alt-Shift-F1..F3; kOther for the rest.
constexpr int FunctionKey(int n, int modifiers) {
  switch (modifiers) {
    case 0:
      return F(n);
    case kShift:
      return F(12 + n);
    case kCtrl:
      return F(24 + n);
    case kCtrl | kShift:
      return F(36 + n);
    case kAlt:
      return F(48 + n);
    case kAlt | kShift:
      return n <= 3 ? F(60 + n) : kOther;
    default:
      return kOther;
  }
}

// The key with more modifiers held: a function key in its group, a cursor key with Ctrl as the
// PC's Ctrl key where the PC has one; kOther where the PC has no such key.
constexpr int WithModifiers(int code, int modifiers) {
  if (modifiers == 0) return code;
  if (code >= F(1) && code <= kLastF) {
    constexpr int kGroups[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
    const int n = code - F(1);
    return FunctionKey(n % 12 + 1, kGroups[n / 12] | modifiers);
  }
  if (modifiers != kCtrl) return kOther;
  switch (code) {
    case kPageUp:
      return kCtrlPageUp;
    case kPageDown:
      return kCtrlPageDown;
    case kHome:
      return kCtrlHome;
    case kEnd:
      return kCtrlEnd;
    case kLeft:
      return kCtrlLeft;
    case kRight:
      return kCtrlRight;
    default:
      return kOther;
  }
}

}  // namespace reader::terminal_key
