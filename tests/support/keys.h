/*
 * Names the key codes that tests script on the headless host. Two sets share the type uint8_t, so
 * the compiler cannot tell them apart and the caller has to choose the matching host method: kHome
 * is 0x47, which as a character code would be the letter G.
 */
#pragma once

#include <cstdint>

// PC scan codes of the extended keys, for HeadlessHost::Extended, and the character codes of
// the control keys, for HeadlessHost::Key.
namespace reader::test::key {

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
inline constexpr uint8_t kShiftF6 = 0x59;
inline constexpr uint8_t kCtrlF10 = 0x67;
// The Alt function keys run without gaps from 0x68, so Alt-F10 is 0x68 + 9 = 0x71.
inline constexpr uint8_t kAltF1 = 0x68;
inline constexpr uint8_t kAltF2 = 0x69;
inline constexpr uint8_t kAltF4 = 0x6B;
inline constexpr uint8_t kAltF6 = 0x6D;
inline constexpr uint8_t kAltF8 = 0x6F;
inline constexpr uint8_t kAltF9 = 0x70;
inline constexpr uint8_t kAltF10 = 0x71;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPgDn = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kAlt2 = 0x79;
inline constexpr uint8_t kCtrlPgUp = 0x84;

// From here on the values are character codes, for Key and not for Extended.
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;

}  // namespace reader::test::key
