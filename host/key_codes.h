#pragma once

#include <cstdint>

namespace reader {

// The keys as the console reports them: a character code, or for a key without one 0 and then
// its PC scan code. These are the codes the reader names; the terminal host makes them, the
// commands compare with them.
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kCtrlZ = 26;  // suspends the program, as in terminal programs
inline constexpr uint8_t kEsc = 27;

namespace scan {
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kAltC = 0x2E;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kShiftF3 = 0x56;
inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPgDn = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kCtrlPgUp = 0x84;
}  // namespace scan

}  // namespace reader
