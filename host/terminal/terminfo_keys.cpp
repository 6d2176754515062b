#include "host/terminal/terminfo_keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/terminal_key.h"

namespace reader {

namespace {

namespace key = terminal_key;

struct NamedKey {
  std::string_view name;
  int code;
};

// In the order of their names, for a binary search; standard names, then the extended names of
// the modified keys and the keypad's operators (upper case sorts first).
constexpr NamedKey kNamedKeys[] = {
    {"kEND5", key::kCtrlEnd},        {"kHOM5", key::kCtrlHome},
    {"kLFT5", key::kCtrlLeft},       {"kNXT5", key::kCtrlPageDown},
    {"kPRV5", key::kCtrlPageUp},     {"kRIT5", key::kCtrlRight},
    {"ka1", key::kKeypadUpperLeft},  {"ka3", key::kKeypadUpperRight},
    {"kbs", key::kBackspace},        {"kc1", key::kKeypadLowerLeft},
    {"kc3", key::kKeypadLowerRight}, {"kcbt", key::kBackTab},
    {"kcub1", key::kLeft},           {"kcud1", key::kDown},
    {"kcuf1", key::kRight},          {"kcuu1", key::kUp},
    {"kdch1", key::kDelete},         {"kend", key::kEnd},
    {"kent", key::kEnter},           {"kfnd", key::kFind},
    {"khome", key::kHome},           {"kich1", key::kInsert},
    {"kmous", key::kMouse},          {"knp", key::kPageDown},
    {"kpADD", key::kKeypadPlus},     {"kpDIV", key::kKeypadDivide},
    {"kpDOT", key::kKeypadDot},      {"kpMUL", key::kKeypadTimes},
    {"kpSUB", key::kKeypadMinus},    {"kpZRO", key::KeypadDigit(0)},
    {"kpp", key::kPageUp},           {"kslt", key::kSelect},
};
static_assert(std::is_sorted(std::begin(kNamedKeys), std::end(kNamedKeys),
                             [](const NamedKey& a, const NamedKey& b) { return a.name < b.name; }));

// How an entry numbers its shifted function keys: as xterm (kf13..kf24 Shift-F1..F12, kf25..
// Ctrl, kf37.. Ctrl-Shift, kf49.. Alt), or as the Linux console, PuTTY and rxvt do, from kf11
// on (kf11..kf20 Shift-F1..F10, of which kf11 and kf12 are also F11 and F12, kf21 and kf22
// Shift-F11 and F12, kf23..kf34 Ctrl-F1..F12, kf35..kf44 Ctrl-Shift-F3..F12). An entry of the
// second kind sends Shift-F3 as a key sequence of its own (kf13 "ESC [ 25 ~"), one of the first
// kind as F3's sequence with xterm's Shift parameter ("ESC [ 1 ; 2 R").
enum class Numbering { kXterm, kFromF11 };

Numbering NumberingOf(const TerminalDescription& description) {
  const char* kf13 = description.String("kf13");
  return kf13 != nullptr && std::strchr(kf13, ';') == nullptr ? Numbering::kFromF11
                                                              : Numbering::kXterm;
}

// Function key n of an entry, in xterm's numbering.
int FunctionKeyOf(int n, Numbering numbering) {
  if (numbering == Numbering::kXterm || n <= 12) return n <= 63 ? key::F(n) : key::kOther;
  if (n <= 22) return key::FunctionKey(n - 10, key::kShift);
  if (n <= 34) return key::FunctionKey(n - 22, key::kCtrl);
  if (n <= 44) return key::FunctionKey(n - 32, key::kCtrl | key::kShift);
  return key::kOther;
}

// The key a capability name stands for; kOther for a key the reader does not use, kNone for a
// capability that is no key.
int CodeOf(const char* name, Numbering numbering) {
  if (name[0] != 'k') return key::kNone;
  const std::string_view wanted = name;
  const auto* named =
      std::lower_bound(std::begin(kNamedKeys), std::end(kNamedKeys), wanted,
                       [](const NamedKey& a, std::string_view b) { return a.name < b; });
  if (named != std::end(kNamedKeys) && named->name == wanted) return named->code;
  if (name[1] == 'f' && name[2] >= '0' && name[2] <= '9') {
    const int n = std::atoi(name + 2);
    if (n >= 1) return FunctionKeyOf(n, numbering);
  }
  return key::kOther;
}

// Whether a key's sequence is a single control byte that the reader gives a meaning of its own
// (Ctrl-C, Ctrl-Z, Tab, Enter, Backspace, Esc), bound to another key: a named key never takes
// such a byte (the Linux console's and PuTTY's kspd is Ctrl-Z).
bool ShadowsControl(std::string_view sequence, int code) {
  if (sequence.size() != 1) return false;
  switch (sequence[0]) {
    case 8:
    case 127:
      return code != key::kBackspace;
    case 13:
      return code != key::kEnter;
    case 3:
    case 9:
    case 26:
    case 27:
      return true;
    default:
      return false;
  }
}

struct Binding {
  std::string sequence;
  int code;
};

// The forms that a terminal may send and its entry may lack, each taken where it stands apart
// from the entry's keys.
void AddCommonForms(KeySequences& keys, const std::vector<Binding>& entryKeys) {
  // The normal cursor mode's forms where the entry names only the application-mode ones (a
  // terminal that ignores keypad-transmit mode; tmux's Home and End under an xterm entry), the
  // editing keys as VT220-like terminals send them, and xterm's application-mode Home and End
  // and Shift-Tab.
  static constexpr std::pair<std::string_view, int> kNormalKeys[] = {
      {"\033[A", key::kUp},      {"\033[B", key::kDown},    {"\033[C", key::kRight},
      {"\033[D", key::kLeft},    {"\033[H", key::kHome},    {"\033[F", key::kEnd},
      {"\033[1~", key::kHome},   {"\033[4~", key::kEnd},    {"\033[2~", key::kInsert},
      {"\033[3~", key::kDelete}, {"\033[5~", key::kPageUp}, {"\033[6~", key::kPageDown},
      {"\033OH", key::kHome},    {"\033OF", key::kEnd},     {"\033[Z", key::kBackTab},
  };
  for (const auto& [sequence, code] : kNormalKeys) keys.AddApart(sequence, code);
  // The keypad's Enter and operators in application mode (its digits and dot are bound first).
  static constexpr std::pair<std::string_view, int> kKeypadKeys[] = {
      {"\033OM", key::kEnter},       {"\033Ok", key::kKeypadPlus},   {"\033Om", key::kKeypadMinus},
      {"\033Oj", key::kKeypadTimes}, {"\033Oo", key::kKeypadDivide},
  };
  for (const auto& [sequence, code] : kKeypadKeys) keys.AddApart(sequence, code);
  // xterm's modified keys: "CSI 1 ; m X" and "CSI n ; m ~", m the modifiers plus one (2..8).
  static constexpr std::pair<char, int> kFinalKeys[] = {
      {'A', key::kUp},  {'B', key::kDown}, {'C', key::kRight}, {'D', key::kLeft}, {'H', key::kHome},
      {'F', key::kEnd}, {'P', key::F(1)},  {'Q', key::F(2)},   {'R', key::F(3)},  {'S', key::F(4)},
  };
  static constexpr std::pair<int, int> kTildeKeys[] = {
      {2, key::kInsert}, {3, key::kDelete}, {5, key::kPageUp}, {6, key::kPageDown},
      {15, key::F(5)},   {17, key::F(6)},   {18, key::F(7)},   {19, key::F(8)},
      {20, key::F(9)},   {21, key::F(10)},  {23, key::F(11)},  {24, key::F(12)},
  };
  // Those of keys the PC does not have (Shift-Up, Ctrl-Alt-F1) are left to the key reader, which
  // drops a sequence it does not know whole.
  const auto addModified = [&](const std::string& sequence, int code, int modifiers) {
    const int modified = key::WithModifiers(code, modifiers);
    if (modified != key::kOther) keys.AddApart(sequence, modified);
  };
  for (int m = 2; m <= 8; ++m) {
    const std::string modifier = ";" + std::to_string(m);
    for (const auto& [final, code] : kFinalKeys) {
      addModified("\033[1" + modifier + final, code, m - 1);
    }
    for (const auto& [n, code] : kTildeKeys) {
      addModified("\033[" + std::to_string(n) + modifier + "~", code, m - 1);
    }
  }
  // rxvt's: the entry's "CSI n ~" keys ending in "^" with Ctrl and in "@" with Ctrl-Shift.
  for (const Binding& b : entryKeys) {
    const std::string_view s = b.sequence;
    if (s.size() < 4 || !s.starts_with("\033[") || !s.ends_with('~')) continue;
    const std::string_view n = s.substr(2, s.size() - 3);
    if (n.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string stem(s.substr(0, s.size() - 1));
    addModified(stem + "^", b.code, key::kCtrl);
    addModified(stem + "@", b.code, key::kCtrl | key::kShift);
  }
}

}  // namespace

KeySequences KeySequencesOf(const TerminalDescription& description) {
  KeySequences keys;
  // The keypad's digits and dot in application mode ("ESC O p".."ESC O y", "ESC O n") are those
  // keys on every terminal, whatever the entry names them (vt100's and PuTTY's ka1, kc1, kf5
  // ...): bound first, so that they come before the entry's names for them.
  for (int digit = 0; digit <= 9; ++digit) {
    keys.Add(std::string("\033O") + static_cast<char>('p' + digit), key::KeypadDigit(digit));
  }
  keys.Add("\033On", key::kKeypadDot);
  const Numbering numbering = NumberingOf(description);
  std::vector<Binding> entryKeys, unusedKeys;
  description.ForEachString([&](const char* name, const char* value) {
    const int code = CodeOf(name, numbering);
    if (code == key::kNone || ShadowsControl(value, code)) return;
    (code == key::kOther ? unusedKeys : entryKeys).push_back({value, code});
  });
  // The keys the reader uses come before the entry's other names for the same sequence (rxvt's
  // kel is also its kEND5, Ctrl-End), and so do the common forms (st's ked is its Ctrl-End).
  for (const Binding& b : entryKeys) keys.Add(b.sequence, b.code);
  AddCommonForms(keys, entryKeys);
  for (const Binding& b : unusedKeys) keys.Add(b.sequence, b.code);
  return keys;
}

KeySequences KeySequencesOf(const TerminalDescription& description, const TerminalMouse& mouse) {
  KeySequences keys = KeySequencesOf(description);
  if (mouse.available()) keys.Add(mouse.reportStart(), terminal_key::kMouse);
  return keys;
}

}  // namespace reader
