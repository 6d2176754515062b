#pragma once

#include <cstdint>
#include <vector>

#include "host/headless/headless_host.h"

namespace reader::test {

// One key of a script: a character key, or an extended key's scan code.
struct ScriptKey {
  uint8_t code;
  bool extended = false;
};

inline void Press(HeadlessHost& host, const std::vector<ScriptKey>& keys) {
  for (const ScriptKey& k : keys) {
    if (k.extended) {
      host.Extended(k.code);
    } else {
      host.Key(k.code);
    }
  }
}

}  // namespace reader::test
