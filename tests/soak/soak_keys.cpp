#include "tests/soak/soak_keys.h"

namespace reader::soak {

namespace {

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

std::vector<uint8_t> BuildExtendedKeys() {
  std::vector<uint8_t> keys = {
      0x48, 0x50, 0x4B, 0x4D,              // Up, Down, Left, Right
      0x49, 0x51, 0x47, 0x4F, 0x52, 0x53,  // PgUp, PgDn, Home, End, Ins, Del
      0x84, 0x76, 0x77, 0x75, 0x73, 0x74,  // Ctrl-PgUp, Ctrl-PgDn, Ctrl-Home, Ctrl-End, Ctrl-arrows
      0x0F,                                // Shift-Tab
      0x85, 0x86,                          // F11, F12
  };
  for (uint8_t k = 0x3B; k <= 0x71; ++k) keys.push_back(k);  // F1..F10 with Shift, Ctrl, Alt
  for (uint8_t k = 0x10; k <= 0x19; ++k) keys.push_back(k);  // Alt-Q .. Alt-P
  for (uint8_t k = 0x1E; k <= 0x26; ++k) keys.push_back(k);  // Alt-A .. Alt-L
  for (uint8_t k = 0x2C; k <= 0x32; ++k) keys.push_back(k);  // Alt-Z .. Alt-M
  for (uint8_t k = 0x78; k <= 0x81; ++k) keys.push_back(k);  // Alt-1 .. Alt-0
  return keys;
}

SoakKey Plain(uint8_t code) {
  return {code, false};
}
SoakKey Extended(uint8_t code) {
  return {code, true};
}

}  // namespace

const std::vector<uint8_t>& SoakKeys::ExtendedKeys() {
  static const std::vector<uint8_t> keys = BuildExtendedKeys();
  return keys;
}

SoakKey SoakKeys::AnyCharacter() {
  // Every character code but 0 (a character key never reads as 0) and Ctrl-C (kept rare).
  uint8_t code = 0;
  while (code == 0 || code == kCtrlC) code = static_cast<uint8_t>(Below(256));
  return Plain(code);
}

SoakKey SoakKeys::AnyExtended() {
  // Mostly the keys a terminal delivers; sometimes any scan code at all.
  if (Below(8) == 0) return Extended(static_cast<uint8_t>(1 + Below(255)));
  const std::vector<uint8_t>& keys = ExtendedKeys();
  return Extended(keys[static_cast<size_t>(Below(static_cast<int>(keys.size())))]);
}

void SoakKeys::Typed(std::vector<SoakKey>& keys, int count) {
  for (int i = 0; i < count; ++i) {
    // Mostly printable text; now and then an editing key or any character.
    switch (Below(12)) {
      case 0:
        keys.push_back(AnyExtended());
        break;
      case 1:
        keys.push_back(AnyCharacter());
        break;
      case 2:
        keys.push_back(Plain(8));  // Backspace
        break;
      default:
        keys.push_back(Plain(static_cast<uint8_t>(32 + Below(95))));
        break;
    }
  }
}

void SoakKeys::Repeated(std::vector<SoakKey>& keys, SoakKey key, int count) {
  for (int i = 0; i < count; ++i) keys.push_back(key);
}

void SoakKeys::NextBurst(std::vector<SoakKey>& keys) {
  static constexpr uint8_t kCommands[] = {kEsc, kEnter, 'F', 'R', 'P', 'T', 'M', 'I'};
  static constexpr uint8_t kMoves[] = {0x48, 0x50, 0x4B, 0x4D, 0x49, 0x51, 0x47, 0x4F, 0x0F, 0x76};
  const int kind = Below(100);
  if (kind < 20) {  // one key of any kind
    keys.push_back(Below(2) ? AnyCharacter() : AnyExtended());
  } else if (kind < 38) {  // a run of one move
    const SoakKey move =
        Below(5) == 0 ? Plain(Below(2) ? ' ' : 9) : Extended(kMoves[Below(std::size(kMoves))]);
    Repeated(keys, move, 1 + Below(Below(4) == 0 ? 250 : 30));
  } else if (kind < 52) {  // a long run of a command key, or of Alt-C
    const SoakKey key =
        Below(9) == 0 ? Extended(0x2E) : Plain(kCommands[Below(std::size(kCommands))]);
    const bool lower = !key.extended && key.code >= 'A' && Below(2);
    Repeated(keys, lower ? Plain(static_cast<uint8_t>(key.code + 32)) : key, 2 + Below(40));
  } else if (kind < 72) {  // find or repeat: the prompt filled to its limit and past it
    keys.push_back(Plain(Below(4) == 0 ? 'r' : 'f'));
    Typed(keys, Below(3) == 0 ? Below(8) : 30 + Below(20));
    static constexpr uint8_t kEnds[] = {kEnter, kEnter, kEnter, kEsc};
    keys.push_back(Below(6) == 0 ? Extended(Below(2) ? 0x48 : 0x50) : Plain(kEnds[Below(4)]));
    for (int i = Below(3); i > 0; --i) keys.push_back(Plain("AWCSY\r\x1b"[Below(7)]));
  } else if (kind < 82) {  // print or send to a file: range, options, a file name
    const bool toFile = Below(2);
    keys.push_back(Plain(toFile ? 'T' : 'P'));
    for (int i = 1 + Below(3); i > 0; --i) keys.push_back(Plain("WSCLYN\r\x1b"[Below(8)]));
    if (toFile) Typed(keys, Below(2) ? 1 + Below(8) : 30 + Below(20));
    for (int i = Below(4); i > 0; --i) keys.push_back(Plain("YNO\r\x1b"[Below(5)]));
    if (Below(3) == 0) {  // Esc, now and then Ctrl-C, in the middle of the run
      SoakKey key = Plain(Below(10) == 0 ? kCtrlC : kEsc);
      key.polls = Below(600);
      keys.push_back(key);
    }
  } else if (kind < 92) {  // the contents menu: a walk and a choice
    keys.push_back(Plain('M'));
    for (int i = Below(30); i > 0; --i) keys.push_back(Below(6) ? AnyExtended() : AnyCharacter());
    keys.push_back(Plain(Below(3) ? kEnter : kEsc));
  } else if (kind < 97) {  // the information box and the quit question, answered
    keys.push_back(Plain(Below(2) ? 'I' : kEsc));
    keys.push_back(Below(2) ? AnyCharacter() : AnyExtended());
  } else if (kind < 99) {  // an end: q, Esc and yes
    if (Below(2)) {
      keys.push_back(Plain(Below(2) ? 'q' : 'Q'));
    } else {
      keys.push_back(Plain(kEsc));
      keys.push_back(Plain(Below(2) ? 'y' : kEnter));
    }
  } else {
    keys.push_back(Plain(kCtrlC));
  }
}

}  // namespace reader::soak
