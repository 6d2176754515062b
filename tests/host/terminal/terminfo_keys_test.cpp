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
      // Shifted function keys in the entry's own numbering: xterm's kf15 is Shift-F3; the
      // Linux console's, PuTTY's, rxvt's and Eterm's kf13 is (kf11 is F11, kf23 Ctrl-F1, kf35
      // Ctrl-Shift-F3).
      {"xterm", "\x1b[1;2R", key::FunctionKey(3, key::kShift)},
      {"linux", "\x1b[25~", key::FunctionKey(3, key::kShift)},
      {"putty", "\x1b[28~", key::FunctionKey(5, key::kShift)},
      {"rxvt-unicode", "\x1b[25~", key::FunctionKey(3, key::kShift)},
      {"Eterm", "\x1b[25~", key::FunctionKey(3, key::kShift)},
      {"rxvt", "\x1b[23~", key::F(11)},
      {"rxvt", "\x1b[24$", key::FunctionKey(12, key::kShift)},
      {"rxvt", "\x1b[11^", key::FunctionKey(1, key::kCtrl)},
      {"rxvt", "\x1b[25^", key::FunctionKey(3, key::kCtrl | key::kShift)},
      // Forms the entry lacks: xterm's modified keys, rxvt's Ctrl endings.
      {"screen", "\x1b[6;5~", key::kCtrlPageDown},
      {"screen", "\x1b[21;5~", key::FunctionKey(10, key::kCtrl)},
      {"screen", "\x1b[1;3P", key::FunctionKey(1, key::kAlt)},
      {"rxvt-unicode", "\x1b[21^", key::FunctionKey(10, key::kCtrl)},
      {"rxvt-unicode", "\x1b[8^", key::kCtrlEnd},  // also its kel, which the reader does not use
      {"vt100", "\x1b[6~", key::kPageDown},
      // The keypad's digits, whatever the entry names them.
      {"putty", "\x1bOq", key::KeypadDigit(1)},
      {"vt100", "\x1bOt", key::KeypadDigit(4)},
      {"xterm", "\x1bOp", key::KeypadDigit(0)},
  };
  for (const EntryKeyCase& c : cases) {
    const auto description = TerminalDescription::Load(c.term, -1);
    const KeySequences::Match match = KeySequencesOf(*description).Find(c.sequence);
    EXPECT_EQ(match.code, c.code) << c.term << " " << c.sequence.substr(1);
    EXPECT_EQ(match.length, c.sequence.size()) << c.term << " " << c.sequence.substr(1);
  }
}

// No named key takes a control byte that the reader gives a meaning (Ctrl-C, Tab, Enter,
// Backspace, Ctrl-Z, Esc): the byte is bound to nothing, or to its own key (kbs, kent).
TEST(TerminfoKeysTest, NoNamedKeyShadowsAControlByteOfTheReader) {
  for (const char* term : {"linux", "putty", "putty-256color", "cygwin", "vt100", "xterm"}) {
    const KeySequences keys = KeySequencesOf(*TerminalDescription::Load(term, -1));
    for (const char byte : {'\x03', '\t', '\r', '\x08', '\x7f', '\x1a', '\x1b'}) {
      const KeySequences::Match match = keys.Find(std::string(1, byte));
      int own = key::kNone;
      if (byte == '\r') own = key::kEnter;
      if (byte == '\x08' || byte == '\x7f') own = key::kBackspace;
      EXPECT_EQ(match.length != 0 ? match.code : key::kNone, match.length != 0 ? own : key::kNone)
          << term << " " << int{byte};
    }
  }
}

}  // namespace
}  // namespace reader
