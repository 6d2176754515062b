#include "host/web/web_keys.h"

#include <array>
#include <cstdint>

#include "host/key_codes.h"

namespace reader {

namespace {

// A named key's scan codes: plain (and with Shift, which a PC does not tell apart for these),
// with Ctrl, with Alt. 0: no code.
struct NamedKey {
  std::string_view name;
  uint8_t plain, ctrl, alt;
};

constexpr std::array<NamedKey, 10> kNamedKeys = {{
    {"ArrowUp", scan::kUp, 0x8D, 0x98},
    {"ArrowDown", scan::kDown, 0x91, 0xA0},
    {"ArrowLeft", scan::kLeft, scan::kCtrlLeft, 0x9B},
    {"ArrowRight", scan::kRight, scan::kCtrlRight, 0x9D},
    {"PageUp", scan::kPgUp, scan::kCtrlPgUp, 0x99},
    {"PageDown", scan::kPgDn, scan::kCtrlPgDn, 0xA1},
    {"Home", scan::kHome, scan::kCtrlHome, 0x97},
    {"End", scan::kEnd, scan::kCtrlEnd, 0x9F},
    {"Insert", scan::kIns, 0x92, 0xA2},
    {"Delete", scan::kDel, 0x93, 0xA3},
}};

constexpr KeyEvent Character(uint8_t code) {
  return KeyEvent{code, false};
}
constexpr KeyEvent Scan(uint8_t code) {
  return KeyEvent{code, true};
}

// The one code point of a key that types a character, or 0 (a named key, or not one UTF-8
// character).
char32_t SingleCharacter(std::string_view key) {
  if (key.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<uint8_t>(key[i]); };
  size_t length = 1;
  char32_t c = b(0);
  if (c >= 0xF0) {
    length = 4;
    c &= 0x07;
  } else if (c >= 0xE0) {
    length = 3;
    c &= 0x0F;
  } else if (c >= 0xC0) {
    length = 2;
    c &= 0x1F;
  } else if (c >= 0x80) {
    return 0;
  }
  if (key.size() != length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  return c;
}

std::optional<KeyEvent> FunctionKey(const BrowserKey& k) {
  if (k.key.size() < 2 || k.key.size() > 3 || k.key[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : k.key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12) return std::nullopt;
  const int group = k.alt ? 3 : k.ctrl ? 2 : k.shift ? 1 : 0;
  return Scan(scan::kFunction[group][n - 1]);
}

std::optional<KeyEvent> NamedKeyOf(const BrowserKey& k) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != k.key) continue;
    const uint8_t code = k.alt ? named.alt : k.ctrl ? named.ctrl : named.plain;
    return Scan(code);
  }
  if (k.key == "Escape") return Character(kEsc);
  if (k.key == "Enter") return Character(kEnter);
  if (k.key == "Backspace") return Character(kBackspace);
  if (k.key == "Tab") return k.shift ? Scan(scan::kShiftTab) : Character(kTab);
  return FunctionKey(k);
}

// The extended keys the reader names.
constexpr std::array kReaderScanCodes = {
    scan::kShiftTab, scan::kAltC,     scan::kHome,     scan::kUp,       scan::kPgUp,
    scan::kLeft,     scan::kRight,    scan::kEnd,      scan::kDown,     scan::kPgDn,
    scan::kIns,      scan::kDel,      scan::kShiftF3,  scan::kCtrlLeft, scan::kCtrlRight,
    scan::kCtrlEnd,  scan::kCtrlPgDn, scan::kCtrlHome, scan::kCtrlPgUp,
};

}  // namespace

bool ReaderUsesKey(const KeyEvent& key) {
  if (key.extended) {
    for (const uint8_t code : kReaderScanCodes) {
      if (code == key.code) return true;
    }
    return false;
  }
  return key.code >= 0x20 || key.code == kCtrlC || key.code == kBackspace || key.code == kTab ||
         key.code == kEnter || key.code == kEsc;
}

KeyList PcKeyOf(const BrowserKey& k) {
  if (const std::optional<KeyEvent> named = NamedKeyOf(k)) return *named;
  const char32_t c = SingleCharacter(k.key);
  if (c == 0) return {};
  if (k.alt) {
    if (c >= 'a' && c <= 'z') return Scan(scan::kLetter[c - 'a']);
    if (c >= 'A' && c <= 'Z') return Scan(scan::kLetter[c - 'A']);
    if (c >= '1' && c <= '9') return Scan(static_cast<uint8_t>(scan::kAlt1 + (c - '1')));
    if (c == '0') return Scan(scan::kAlt0);
    return {};
  }
  if (k.ctrl) {
    // Ctrl with a letter: its control code (Ctrl-C the break). Ctrl-Z, which suspends a program
    // in a terminal, has nothing to suspend here.
    const char32_t letter = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    if (letter >= 'A' && letter <= 'Z' && letter != 'Z') {
      return Character(static_cast<uint8_t>(letter - 'A' + 1));
    }
    return {};
  }
  // A character typed, as on every host (one the code page lacks as the packer stores it).
  return TypedCharacterKeys(c);
}

}  // namespace reader
