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
inline constexpr int kKeypadZero = 32;
inline constexpr int kOther = 33;  // a key the entry names that the reader does not use
inline constexpr int kF1 = 64;
inline constexpr int kLastF = kF1 + 62;  // kf63

constexpr int F(int n) {
  return kF1 + n - 1;
}

}  // namespace reader::terminal_key
