// The PC keys the reader uses, as real terminals send them under their own terminfo entries:
// each key's bytes in one read, through the terminal screen's matching of the entry's key
// sequences and mouse reports and the key reader, to the keys delivered. What a terminal sends
// is written here from the terminals' own behaviour (their application cursor and keypad
// modes where the entry switches them on; xterm's modified forms where the terminal uses them,
// also under entries that do not name them), not from the entries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/terminal/key_reader.h"
#include "host/terminal/terminal_key_bytes.h"
#include "host/terminal/terminal_mouse.h"
#include "host/terminal/terminfo_keys.h"
#include "tests/host/terminal/key_text.h"

namespace reader {
namespace {

// A key as text (KeyText), the suspend as "suspend".
std::string Describe(const KeyDecoder::Result& result) {
  if (result.action == KeyDecoder::Action::kSuspend) return "suspend";
  if (result.action != KeyDecoder::Action::kKey) return "?";
  return KeyText(result.key);
}

// An entry's key input: each burst is one read, and nothing more comes while the rest of a
// sequence is awaited.
class EntryKeys : public KeyInputSource {
 public:
  explicit EntryKeys(const char* term) {
    const auto description = TerminalDescription::Load(term, -1);
    mouse_ = std::make_unique<TerminalMouse>(TerminalMouse::For(*description));
    keys_ = KeySequencesOf(*description, *mouse_);
  }
  std::string Keys(const std::vector<std::string>& bursts) {
    std::string keys;
    for (const std::string& burst : bursts) {
      burst_ = burst;
      reader_.ReadAvailable(*this, [&](const KeyDecoder::Result& r) { keys += Describe(r); });
    }
    return keys;
  }
  bool ReadNow(InputEvent& event) override {
    return bytes_.Next(
        keys_, mouse_.get(), [this](int) { return Arrive(); }, event);
  }

 private:
  bool Arrive() {
    if (burst_.empty()) return false;
    bytes_.Append(burst_.data(), burst_.size());
    burst_.clear();
    return true;
  }

  KeySequences keys_;
  std::unique_ptr<TerminalMouse> mouse_;
  TerminalKeyBytes bytes_;
  KeyReader reader_;
  std::string burst_;
};

// The terminals, each with the entries that describe it.
enum Terminal { kLinux, kPutty, kRxvt, kScreen, kSt, kVt100, kVt220, kXterm, kTmux, kTerminals };
const std::vector<const char*> kEntries[kTerminals] = {
    {"linux"},         {"putty"}, {"rxvt-unicode"}, {"screen", "screen-256color"},
    {"st-256color"},   {"vt100"}, {"vt220"},        {"xterm", "xterm-256color"},
    {"tmux-256color"},
};

struct KeyRow {
  const char* key;
  const char* delivered;
  // What each terminal sends for the key (by Terminal); null where it sends nothing of its own
  // (the Linux console's Ctrl-PgUp is PgUp, its Alt-F1 switches consoles; no keypad
  // application mode where the entry does not switch it on; the VT220's "ESC [ 28 ~" is its
  // Help key).
  const char* sent[kTerminals];
};

#define E "\x1b"
// Linux, PuTTY, rxvt, screen, st, vt100, vt220, xterm, tmux.
const KeyRow kKeyTable[] = {
    {"Up", "[48]", {E "[A", E "OA", E "[A", E "OA", E "OA", E "OA", E "[A", E "OA", E "OA"}},
    {"Down", "[50]", {E "[B", E "OB", E "[B", E "OB", E "OB", E "OB", E "[B", E "OB", E "OB"}},
    {"Left", "[4B]", {E "[D", E "OD", E "[D", E "OD", E "OD", E "OD", E "[D", E "OD", E "OD"}},
    {"Right", "[4D]", {E "[C", E "OC", E "[C", E "OC", E "OC", E "OC", E "[C", E "OC", E "OC"}},
    {"Home",
     "[47]",
     {E "[1~", E "[1~", E "[7~", E "[1~", E "[1~", E "OH", E "[1~", E "OH", E "[1~"}},
    {"End",
     "[4F]",
     {E "[4~", E "[4~", E "[8~", E "[4~", E "[4~", E "OF", E "[4~", E "OF", E "[4~"}},
    {"PgUp",
     "[49]",
     {E "[5~", E "[5~", E "[5~", E "[5~", E "[5~", E "[5~", E "[5~", E "[5~", E "[5~"}},
    {"PgDn",
     "[51]",
     {E "[6~", E "[6~", E "[6~", E "[6~", E "[6~", E "[6~", E "[6~", E "[6~", E "[6~"}},
    {"Ctrl-PgUp",
     "[84]",
     {nullptr, nullptr, E "[5^", E "[5;5~", E "[5;5~", E "[5;5~", E "[5;5~", E "[5;5~", E "[5;5~"}},
    {"Ctrl-PgDn",
     "[76]",
     {nullptr, nullptr, E "[6^", E "[6;5~", E "[6;5~", E "[6;5~", E "[6;5~", E "[6;5~", E "[6;5~"}},
    {"Ctrl-Home",
     "[77]",
     {nullptr, nullptr, E "[7^", E "[1;5H", E "[1;5H", E "[1;5H", E "[1;5H", E "[1;5H", E "[1;5H"}},
    {"Ctrl-End",
     "[75]",
     {nullptr, nullptr, E "[8^", E "[1;5F", E "[1;5F", E "[1;5F", E "[1;5F", E "[1;5F", E "[1;5F"}},
    {"Ctrl-Left",
     "[73]",
     {nullptr, nullptr, E "Od", E "[1;5D", E "[1;5D", E "[1;5D", E "[1;5D", E "[1;5D", E "[1;5D"}},
    {"Ctrl-Right",
     "[74]",
     {nullptr, nullptr, E "Oc", E "[1;5C", E "[1;5C", E "[1;5C", E "[1;5C", E "[1;5C", E "[1;5C"}},
    {"Shift-Tab", "[0F]", {E "\t", E "[Z", E "[Z", E "[Z", E "[Z", E "[Z", E "[Z", E "[Z", E "[Z"}},
    {"Shift-F3",
     "[56]",
     {E "[25~", E "[25~", E "[25~", E "[1;2R", E "[1;2R", E "[1;2R", E "[25~", E "[1;2R",
      E "[1;2R"}},
    {"Shift-F5",
     "[58]",
     {E "[28~", E "[28~", E "[28~", E "[15;2~", E "[15;2~", E "[15;2~", nullptr, E "[15;2~",
      E "[15;2~"}},
    {"Ctrl-F10",
     "[67]",
     {nullptr, nullptr, E "[21^", E "[21;5~", E "[21;5~", E "[21;5~", E "[21;5~", E "[21;5~",
      E "[21;5~"}},
    {"Alt-F1",
     "[68]",
     {nullptr, E E "[11~", E E "[11~", E "[1;3P", E "[1;3P", E "[1;3P", E "[1;3P", E "[1;3P",
      E "[1;3P"}},
    {"Alt-F2",
     "[69]",
     {nullptr, E E "[12~", E E "[12~", E "[1;3Q", E "[1;3Q", E "[1;3Q", E "[1;3Q", E "[1;3Q",
      E "[1;3Q"}},
    {"Alt-F3",
     "[6A]",
     {nullptr, E E "[13~", E E "[13~", E "[1;3R", E "[1;3R", E "[1;3R", E "[1;3R", E "[1;3R",
      E "[1;3R"}},
    {"Alt-F4",
     "[6B]",
     {nullptr, E E "[14~", E E "[14~", E "[1;3S", E "[1;3S", E "[1;3S", E "[1;3S", E "[1;3S",
      E "[1;3S"}},
    {"Alt-F5",
     "[6C]",
     {nullptr, E E "[15~", E E "[15~", E "[15;3~", E "[15;3~", E "[15;3~", E "[15;3~", E "[15;3~",
      E "[15;3~"}},
    {"Alt-F6",
     "[6D]",
     {nullptr, E E "[17~", E E "[17~", E "[17;3~", E "[17;3~", E "[17;3~", E "[17;3~", E "[17;3~",
      E "[17;3~"}},
    {"Alt-F7",
     "[6E]",
     {nullptr, E E "[18~", E E "[18~", E "[18;3~", E "[18;3~", E "[18;3~", E "[18;3~", E "[18;3~",
      E "[18;3~"}},
    {"Alt-F8",
     "[6F]",
     {nullptr, E E "[19~", E E "[19~", E "[19;3~", E "[19;3~", E "[19;3~", E "[19;3~", E "[19;3~",
      E "[19;3~"}},
    {"Alt-F9",
     "[70]",
     {nullptr, E E "[20~", E E "[20~", E "[20;3~", E "[20;3~", E "[20;3~", E "[20;3~", E "[20;3~",
      E "[20;3~"}},
    {"Alt-F10",
     "[71]",
     {nullptr, E E "[21~", E E "[21~", E "[21;3~", E "[21;3~", E "[21;3~", E "[21;3~", E "[21;3~",
      E "[21;3~"}},
    {"keypad 0",
     "[52:0]",
     {nullptr, E "Op", E "Op", E "Op", E "Op", E "Op", nullptr, E "Op", E "Op"}},
    {"keypad 1",
     "[4F:1]",
     {nullptr, E "Oq", E "Oq", E "Oq", E "Oq", E "Oq", nullptr, E "Oq", E "Oq"}},
    {"keypad 2",
     "[50:2]",
     {nullptr, E "Or", E "Or", E "Or", E "Or", E "Or", nullptr, E "Or", E "Or"}},
    {"keypad 3",
     "[51:3]",
     {nullptr, E "Os", E "Os", E "Os", E "Os", E "Os", nullptr, E "Os", E "Os"}},
    {"keypad 4",
     "[4B:4]",
     {nullptr, E "Ot", E "Ot", E "Ot", E "Ot", E "Ot", nullptr, E "Ot", E "Ot"}},
    {"keypad 5",
     "[4C:5]",
     {nullptr, E "Ou", E "Ou", E "Ou", E "Ou", E "Ou", nullptr, E "Ou", E "Ou"}},
    {"keypad 6",
     "[4D:6]",
     {nullptr, E "Ov", E "Ov", E "Ov", E "Ov", E "Ov", nullptr, E "Ov", E "Ov"}},
    {"keypad 7",
     "[47:7]",
     {nullptr, E "Ow", E "Ow", E "Ow", E "Ow", E "Ow", nullptr, E "Ow", E "Ow"}},
    {"keypad 8",
     "[48:8]",
     {nullptr, E "Ox", E "Ox", E "Ox", E "Ox", E "Ox", nullptr, E "Ox", E "Ox"}},
    {"keypad 9",
     "[49:9]",
     {nullptr, E "Oy", E "Oy", E "Oy", E "Oy", E "Oy", nullptr, E "Oy", E "Oy"}},
    {"keypad .",
     "[53:.]",
     {nullptr, E "On", E "On", E "On", E "On", E "On", nullptr, E "On", E "On"}},
    {"keypad +", "+", {nullptr, E "Ol", E "Ok", E "Ok", E "Ok", E "Ok", nullptr, E "Ok", E "Ok"}},
    {"keypad -", "-", {nullptr, E "OS", E "Om", E "Om", E "Om", E "Om", nullptr, E "Om", E "Om"}},
    {"keypad *", "*", {nullptr, E "OR", E "Oj", E "Oj", E "Oj", E "Oj", nullptr, E "Oj", E "Oj"}},
    {"keypad /", "/", {nullptr, E "OQ", E "Oo", E "Oo", E "Oo", E "Oo", nullptr, E "Oo", E "Oo"}},
    {"keypad Enter",
     "^0D",
     {nullptr, E "OM", E "OM", E "OM", E "OM", E "OM", nullptr, E "OM", E "OM"}},
    {"Ctrl-Z", "suspend", {"\x1a", "\x1a", "\x1a", "\x1a", "\x1a", "\x1a", "\x1a", "\x1a", "\x1a"}},
    {"Ctrl-C", "^03", {"\x03", "\x03", "\x03", "\x03", "\x03", "\x03", "\x03", "\x03", "\x03"}},
};
#undef E

// Every key, then q in a read of its own: the key delivered, and nothing of its bytes left to
// swallow or type what comes next.
TEST(TerminalKeyTableTest, EveryPCKeyUnderEveryEntry) {
  for (int terminal = 0; terminal < kTerminals; ++terminal) {
    for (const char* term : kEntries[terminal]) {
      EntryKeys entry(term);
      for (const KeyRow& row : kKeyTable) {
        const char* sent = row.sent[terminal];
        if (sent == nullptr) continue;
        EXPECT_EQ(entry.Keys({sent, "q"}), std::string(row.delivered) + "q")
            << term << ": " << row.key;
      }
    }
  }
}

}  // namespace
}  // namespace reader
