#include "host/terminal/terminfo_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/terminal_key.h"

namespace reader {
namespace {

namespace key = terminal_key;

struct EntryKeyCase {
  const char* term;
  std::string sequence;
  int code;
};

// The keys of real entries: standard and extended names, keys the reader does not use, and
// the normal cursor forms where the entry names only the application-mode ones.
TEST(TerminfoKeysTest, TheEntrysKeysAndTheNormalCursorForms) {
  const EntryKeyCase cases[] = {
      {"xterm-256color", "\x1bOA", key::kUp},
      {"xterm-256color", "\x1b[A", key::kUp},  // normal cursor mode
      {"xterm-256color", "\x1b[1~", key::kHome},
      {"xterm-256color", "\x1b[4~", key::kEnd},
      {"xterm-256color", "\x1bOH", key::kHome},
      {"xterm-256color", "\x1b[6~", key::kPageDown},
      {"xterm-256color", "\x1bOP", key::F(1)},
      {"xterm-256color", "\x1b[1;2P", key::F(13)},
      {"xterm-256color", "\x1b[5;5~", key::kCtrlPageUp},
      {"xterm-256color", "\x1b[1;5D", key::kCtrlLeft},
      {"xterm-256color", "\x1bOk", key::kKeypadPlus},
      {"xterm-256color", "\x1b[1;5A", key::kOther},  // Ctrl-Up: not used
      {"xterm-256color", "\x1b[<", key::kMouse},
      {"xterm-256color", "\x7f", key::kBackspace},
      {"xterm-256color", "\x1bOM", key::kEnter},
      {"tmux-256color", "\x1b[1~", key::kHome},
      {"tmux-256color", "\x1b[M", key::kMouse},
      {"vt100", "\x08", key::kBackspace},
      {"vt100", "\x1b[A", key::kUp},
      {"linux", "\x1b[A", key::kUp},
      {"linux", "\x1b[[A", key::F(1)},
  };
  for (const EntryKeyCase& c : cases) {
    const auto description = TerminalDescription::Load(c.term, -1);
    const KeySequences::Match match = KeySequencesOf(*description).Find(c.sequence);
    EXPECT_EQ(match.code, c.code) << c.term << " " << c.sequence.substr(1);
    EXPECT_EQ(match.length, c.sequence.size()) << c.term << " " << c.sequence.substr(1);
  }
}

}  // namespace
}  // namespace reader
