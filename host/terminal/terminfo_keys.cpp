#include "host/terminal/terminfo_keys.h"

#include <cstdlib>
#include <cstring>

#include "host/terminal/terminal_key.h"

namespace reader {

namespace {

namespace key = terminal_key;

struct NamedKey {
  const char* name;
  int code;
};

constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", key::kUp},
    {"kcud1", key::kDown},
    {"kcub1", key::kLeft},
    {"kcuf1", key::kRight},
    {"kpp", key::kPageUp},
    {"knp", key::kPageDown},
    {"khome", key::kHome},
    {"kend", key::kEnd},
    {"ka1", key::kKeypadUpperLeft},
    {"ka3", key::kKeypadUpperRight},
    {"kc1", key::kKeypadLowerLeft},
    {"kc3", key::kKeypadLowerRight},
    {"kfnd", key::kFind},
    {"kslt", key::kSelect},
    {"kich1", key::kInsert},
    {"kdch1", key::kDelete},
    {"kcbt", key::kBackTab},
    {"kbs", key::kBackspace},
    {"kent", key::kEnter},
    {"kmous", key::kMouse},
    // Extended names for the modified keys and the keypad's operators.
    {"kPRV5", key::kCtrlPageUp},
    {"kNXT5", key::kCtrlPageDown},
    {"kHOM5", key::kCtrlHome},
    {"kEND5", key::kCtrlEnd},
    {"kLFT5", key::kCtrlLeft},
    {"kRIT5", key::kCtrlRight},
    {"kpADD", key::kKeypadPlus},
    {"kpSUB", key::kKeypadMinus},
    {"kpMUL", key::kKeypadTimes},
    {"kpDIV", key::kKeypadDivide},
    {"kpDOT", key::kKeypadDot},
    {"kpZRO", key::kKeypadZero},
};

// The key a capability name stands for; kOther for a key the reader does not use, kNone for a
// capability that is no key.
int CodeOf(const char* name) {
  if (name[0] != 'k') return key::kNone;
  for (const NamedKey& named : kNamedKeys) {
    if (std::strcmp(named.name, name) == 0) return named.code;
  }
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
  static constexpr NamedKey kNormalCursorKeys[] = {
      {"\033[A", key::kUp},    {"\033[B", key::kDown}, {"\033[C", key::kRight},
      {"\033[D", key::kLeft},  {"\033[H", key::kHome}, {"\033[F", key::kEnd},
      {"\033[1~", key::kHome}, {"\033[4~", key::kEnd},
  };
  for (const NamedKey& normal : kNormalCursorKeys) keys.AddApart(normal.name, normal.code);
  return keys;
}

}  // namespace reader
