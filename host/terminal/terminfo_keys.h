#pragma once

#include "host/terminal/key_sequences.h"
#include "host/terminal/terminal_description.h"
#include "host/terminal/terminal_mouse.h"

namespace reader {

// The key sequences a terminal's entry names (every key capability, standard and extended),
// each with the code of its key (terminal_key.h), and the cursor keys as a terminal sends them
// in normal cursor mode where the entry names only the application-mode forms.
KeySequences KeySequencesOf(const TerminalDescription& description);
// The same, and the start of the mouse's reports as the mouse key where the terminal has one:
// the sequences the terminal screen matches.
KeySequences KeySequencesOf(const TerminalDescription& description, const TerminalMouse& mouse);

}  // namespace reader
