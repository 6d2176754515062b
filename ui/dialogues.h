#pragma once

#include <string>
#include <string_view>

#include "ui/reader.h"

namespace reader {

// "  " + message (cut to 80) + ".  Press Esc.  " on the bottom row in promptAttr; waits for a
// plain Esc, drops every other key, then draws the bars again.
void ShowMessage(Reader& r, std::string_view message);

// A blank and the prompt on the bottom row, then a 37-character field holding the default
// answer. Returns the edited text (the default after Esc); cancelKey is the key that ended the
// input: 13, 27, or 72 / 80 (Up / Down, extendedKey set).
std::string AskText(Reader& r, std::string_view prompt, std::string_view defaultAnswer);

// " " + question + " ? (Y/N) Y " on the bottom row; true for Enter and Y, false for N.
bool AskYesNo(Reader& r, std::string_view question);

}  // namespace reader
