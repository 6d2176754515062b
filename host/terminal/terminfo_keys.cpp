#include "host/terminal/terminfo_keys.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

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
    {"kpSUB", key::kKeypadMinus},    {"kpZRO", key::kKeypadZero},
    {"kpp", key::kPageUp},           {"kslt", key::kSelect},
};
static_assert(std::is_sorted(std::begin(kNamedKeys), std::end(kNamedKeys),
                             [](const NamedKey& a, const NamedKey& b) { return a.name < b.name; }));

// The key a capability name stands for; kOther for a key the reader does not use, kNone for a
// capability that is no key.
int CodeOf(const char* name) {
  if (name[0] != 'k') return key::kNone;
  const std::string_view wanted = name;
  const auto* named =
      std::lower_bound(std::begin(kNamedKeys), std::end(kNamedKeys), wanted,
                       [](const NamedKey& a, std::string_view b) { return a.name < b; });
  if (named != std::end(kNamedKeys) && named->name == wanted) return named->code;
  if (name[1] == 'f' && name[2] >= '0' && name[2] <= '9') {
    const int n = std::atoi(name + 2);
    if (n >= 1 && key::F(n) <= key::kLastF) return key::F(n);
  }
  return key::kOther;
}

}  // namespace

KeySequences KeySequencesOf(const TerminalDescription& description) {
  KeySequences keys;
  description.ForEachString([&](const char* name, const char* value) {
    if (const int code = CodeOf(name); code != key::kNone) keys.Add(value, code);
  });
  // Terminals and multiplexers also send the normal cursor mode's forms where the entry names
  // only the application-mode ones (a terminal that ignores keypad-transmit mode; tmux's Home
  // and End under an xterm entry). Each is taken where it stands apart from the entry's keys.
  struct NormalKey {
    const char* sequence;
    int code;
  };
  static constexpr NormalKey kNormalCursorKeys[] = {
      {"\033[A", key::kUp},    {"\033[B", key::kDown}, {"\033[C", key::kRight},
      {"\033[D", key::kLeft},  {"\033[H", key::kHome}, {"\033[F", key::kEnd},
      {"\033[1~", key::kHome}, {"\033[4~", key::kEnd},
  };
  for (const NormalKey& normal : kNormalCursorKeys) keys.AddApart(normal.sequence, normal.code);
  return keys;
}

KeySequences KeySequencesOf(const TerminalDescription& description, const TerminalMouse& mouse) {
  KeySequences keys = KeySequencesOf(description);
  if (mouse.available()) keys.Add(mouse.reportStart(), terminal_key::kMouse);
  return keys;
}

}  // namespace reader
