#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/typed_fold.h"

namespace reader {

// A host's keys for one key press as text, for comparing and for the messages of a failure:
// "c:6F c:2D" for two character codes, "s:48" for a scan code, "" for none.
inline std::string KeyListText(const KeyList& keys) {
  std::string text;
  for (const KeyEvent& key : keys) {
    char one[8];
    std::snprintf(one, sizeof one, "%s%c:%02X", text.empty() ? "" : " ", key.extended ? 's' : 'c',
                  key.code);
    text += one;
  }
  return text;
}

// The character keys of the codes, "--" for two of "-".
inline KeyList Chars(std::string_view codes) {
  KeyList keys;
  for (const char code : codes) keys.push_back(KeyEvent{static_cast<uint8_t>(code), false});
  return keys;
}

}  // namespace reader
