#pragma once

#include <span>
#include <string>

#include "ui/reader.h"

namespace reader {

// One line of the key list: the keys, and what they do.
struct KeyHelp {
  const char* keys;
  const char* action;
};

// A group of the key list: moving, finding, output, other.
struct KeyHelpGroup {
  const char* name;
  std::span<const KeyHelp> keys;
};

// The reader's keys, grouped, as the help box and --help list them.
std::span<const KeyHelpGroup> KeyHelpGroups();

// The key list as plain text lines for --help, each ending in a line feed.
std::string KeyHelpText();

// The key list in a framed box drawn as the information box is (rows 3 to 22), with only the
// output keys the volume offers; one key closes it and the screen under it comes back exactly
// as it was.
void ShowHelpBox(Reader& r);

}  // namespace reader
