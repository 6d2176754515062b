#include "host/windows/windows_keys.h"

#include "host/key_codes.h"

namespace reader {

namespace {

namespace vk {
constexpr uint16_t kBack = 0x08, kTab = 0x09, kShift = 0x10, kControl = 0x11, kMenu = 0x12,
                   kCapital = 0x14, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                   kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D,
                   kDelete = 0x2E, kF1 = 0x70, kF12 = 0x7B, kNumLock = 0x90, kScroll = 0x91,
                   kLeftShift = 0xA0, kRightMenu = 0xA5;
}  // namespace vk

// Scan codes of F1..F12 in the PC's four groups: plain, Shift, Ctrl, Alt.
constexpr uint8_t kFunctionScan[4][12] = {
    {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86},
    {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88},
    {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A},
    {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C},
};

// The cursor keys' scan codes: plain (and Shift), Ctrl, Alt.
struct CursorKey {
  uint16_t virtualKey;
  uint8_t plain, ctrl, alt;
};
constexpr CursorKey kCursorKeys[] = {
    {vk::kHome, scan::kHome, scan::kCtrlHome, 0x97},
    {vk::kUp, scan::kUp, 0x8D, 0x98},
    {vk::kPrior, scan::kPgUp, scan::kCtrlPgUp, 0x99},
    {vk::kLeft, scan::kLeft, scan::kCtrlLeft, 0x9B},
    {vk::kRight, scan::kRight, scan::kCtrlRight, 0x9D},
    {vk::kEnd, scan::kEnd, scan::kCtrlEnd, 0x9F},
    {vk::kDown, scan::kDown, 0x91, 0xA0},
    {vk::kNext, scan::kPgDn, scan::kCtrlPgDn, 0xA1},
    {vk::kInsert, scan::kIns, 0x92, 0xA2},
    {vk::kDelete, scan::kDel, 0x93, 0xA3},
};

KeyEvent Scan(uint8_t code) {
  return KeyEvent{code, true};
}

bool IsModifier(uint16_t key) {
  return key == vk::kShift || key == vk::kControl || key == vk::kMenu || key == vk::kCapital ||
         key == vk::kNumLock || key == vk::kScroll ||
         (key >= vk::kLeftShift && key <= vk::kRightMenu);
}

}  // namespace

KeyList TranslateConsoleKey(const ConsoleKeyRecord& record) {
  using namespace console_state;
  if (!record.down || IsModifier(record.virtualKey)) return {};
  const bool alt = (record.controlState & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (record.controlState & (kLeftCtrl | kRightCtrl)) != 0;
  const bool shift = (record.controlState & kShift) != 0;
  // AltGr is Ctrl and Alt together: the character it types counts, as on the PC.
  const bool altGrCharacter = alt && ctrl && record.character >= 0x20;

  const uint16_t key = record.virtualKey;
  if (key >= vk::kF1 && key <= vk::kF12) {
    const int group = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
    return Scan(kFunctionScan[group][key - vk::kF1]);
  }
  // A keypad key with NumLock on types its digit (the record carries the character).
  const bool keypadDigit =
      (record.controlState & kEnhanced) == 0 && record.character >= '0' && record.character <= '9';
  for (const CursorKey& cursor : kCursorKeys) {
    if (cursor.virtualKey != key || keypadDigit) continue;
    return Scan(alt ? cursor.alt : ctrl ? cursor.ctrl : cursor.plain);
  }
  if (key == vk::kTab && shift) return Scan(scan::kShiftTab);
  if (alt && !altGrCharacter) {
    // Alt with a letter gives the key's scan code, with a digit of the top row 78h..81h.
    if (key >= 'A' && key <= 'Z' && record.scanCode != 0 && record.scanCode < 0x80) {
      return Scan(static_cast<uint8_t>(record.scanCode));
    }
    if (key >= '1' && key <= '9') return Scan(static_cast<uint8_t>(0x78 + (key - '1')));
    if (key == '0') return Scan(0x81);
  }
  if (key == vk::kBack) return KeyEvent{kBackspace, false};
  const char32_t ch = record.character;
  if (ch == 0 || ch == kCtrlZ) return {};
  // Enter, Esc, Tab and the Ctrl letters as their control codes; a character typed as on every
  // host (one the code page lacks as the packer stores it).
  if (ch < 0x20) return KeyEvent{static_cast<uint8_t>(ch), false};
  return TypedCharacterKeys(ch);
}

char32_t ConsoleCharacterJoiner::Join(bool down, char16_t unit) {
  if (!down) return unit;
  const char16_t high = high_;
  high_ = 0;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
    return 0;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF && high != 0) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00);
  }
  return unit;
}

}  // namespace reader
