// What the terminal's bytes become before the key reader sees them: control strings and
// sequences that are no key skipped, within their bounds, with 7-bit and 8-bit controls.

#include "host/terminal/terminal_key_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal/terminal_key.h"

namespace reader {
namespace {

// Bytes as they arrive: each chunk comes within the escape delay of the one before, or late
// (only once everything before it has been delivered).
struct Chunk {
  std::string bytes;
  bool late = false;
};

// The events of the chunks as text: a byte as itself (a control byte as ^NN), a key as [code],
// a mouse report as <M>, bytes dropped as ".".
std::string Events(const std::vector<Chunk>& chunks, bool eightBit = false) {
  KeySequences keys;
  keys.Add("\x1b[A", terminal_key::kUp);
  keys.Add("\x1b[<", terminal_key::kMouse);
  const TerminalMouse mouse("\x1b[<", nullptr);
  TerminalKeyBytes bytes;
  bytes.SetEightBitControls(eightBit);
  size_t next = 0;
  bool released = false;
  const auto readMore = [&](int) {
    if (next == chunks.size() || (chunks[next].late && !released)) return false;
    bytes.Append(chunks[next].bytes.data(), chunks[next].bytes.size());
    ++next;
    released = false;
    return true;
  };
  std::string text;
  for (;;) {
    InputEvent event;
    while (bytes.Next(keys, &mouse, readMore, event)) {
      if (event.kind == InputEvent::Kind::kDropped) {
        text += ".";
      } else if (event.kind == InputEvent::Kind::kMouse) {
        text += "<M>";
      } else if (event.kind == InputEvent::Kind::kKey) {
        text += "[" + std::to_string(event.code) + "]";
      } else if (event.code < 0x20 || event.code >= 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "^%02X", event.code);
        text += hex;
      } else {
        text += static_cast<char>(event.code);
      }
    }
    if (next == chunks.size()) return text;
    released = true;
  }
}

TEST(TerminalKeyBytesTest, ControlStringsAreSkipped) {
  const std::string up = "[" + std::to_string(terminal_key::kUp) + "]";
  const std::string longest(TerminalKeyBytes::kLongestControlString, 'x');
  const struct {
    const char* name;
    std::vector<Chunk> chunks;
    bool eightBit;
    std::string events;
  } cases[] = {
      {"OSC, BEL", {{"\x1b]52;c;SGVsbG8=\x07q"}}, false, ".q"},
      {"DCS, ST", {{"\x1bP>|xterm(390)\x1b\\q"}}, false, ".q"},
      {"split within the delay", {{"\x1b]52;c;SG"}, {"Vs\x1b"}, {"\\q"}}, false, ".q"},
      {"opener alone", {{"\x1bP"}, {"q", true}}, false, "^1BPq"},
      {"cut by the delay", {{"\x1b]2;ab"}, {"q", true}}, false, ".q"},
      {"cut, its tail later", {{"\x1b]52;c;SG"}, {"Vsb\x07q", true}}, false, "..q"},
      {"cut, its tail with ST", {{"\x1bP>|xt"}, {"erm\x1b\\q", true}}, false, "..q"},
      {"cut, its tail in two reads", {{"\x1b]52;c;SG"}, {"Vs", true}, {"b\x07q"}}, false, "..q"},
      {"cut, then keys", {{"\x1b]2;ab"}, {"x\x1b[A", true}}, false, ".x" + up},
      {"cut, then a control byte", {{"\x1b]2;ab"}, {"x\ry\x07", true}}, false, ".x^0Dy^07"},
      {"ended by a key", {{"\x1b]2;ab\x1b[A"}}, false, "." + up},
      {"ended by Ctrl-C", {{"\x1b_ab\x03q"}}, false, ".^03q"},
      {"longest", {{"\x1b]" + longest + "\x07q"}}, false, ".q"},
      {"longer: the rest counts", {{"\x1b]" + longest + "yz\x07q"}}, false, ".yz^07q"},
      {"over two reads",
       {{"\x1b]" + std::string(1000, 'x')}, {std::string(500, 'y') + "\x07q"}},
       false,
       ".q"},
      // 8-bit controls where the locale is a single-byte one; in UTF-8 these bytes are
      // continuation bytes, handed on.
      {"8-bit OSC, ST",
       {{"\x9d"
         "52;c;SGVs\x9cq"}},
       true,
       ".q"},
      {"8-bit DCS, BEL",
       {{"\x90"
         "1$r0m\x07q"}},
       true,
       ".q"},
      {"8-bit PM and APC",
       {{"\x9e"
         "a\x9c\x9f"
         "b\x1b\\q"}},
       true,
       "..q"},
      {"8-bit, cut, its tail later",
       {{"\x9d"
         "52;c;ab"},
        {"cd\x9cq", true}},
       true,
       "..q"},
      {"8-bit in UTF-8",
       {{"\x9d"
         "a\x9cq"}},
       false,
       "^9Da^9Cq"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Events(c.chunks, c.eightBit), c.events) << c.name;
  }
}

// Control sequences that no key begins, and SGR mouse reports past their bounds or cut: dropped
// up to their final byte however late it comes (each read that drops some is one event); a
// byte that is no part of one ends it.
TEST(TerminalKeyBytesTest, SequencesAreSkippedToTheirFinalByte) {
  const struct {
    const char* name;
    std::vector<Chunk> chunks;
    std::string events;
  } cases[] = {
      {"unknown", {{"\x1b[?1;2cq"}}, ".q"},
      {"cut twice", {{"\x1b[?1"}, {";2", true}, {"cq", true}}, "...q"},
      {"opener alone", {{"\x1b["}, {"q", true}}, "^1B[q"},
      {"ended by a control byte", {{"\x1b[1;2\x03q"}}, ".^03q"},
      {"report", {{"\x1b[<0;1;2Mq"}}, "<M>q"},
      {"report too long", {{"\x1b[<" + std::string(5000, '1') + "Mq"}}, "<M>.q"},
      {"report too long, cut", {{"\x1b[<" + std::string(30, '1')}, {"1;2Mq", true}}, "<M>..q"},
      {"report cut", {{"\x1b[<0;1"}, {";2Mq", true}}, "<M>..q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Events(c.chunks), c.events) << c.name;
  }
}

}  // namespace
}  // namespace reader
