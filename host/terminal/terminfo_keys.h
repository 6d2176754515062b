#pragma once

#include "host/terminal/key_sequences.h"
#include "host/terminal/terminal_description.h"
#include "host/terminal/terminal_mouse.h"

namespace reader {

// The key sequences a terminal's entry names (every key capability, standard and extended,
// its function keys in the entry's own numbering), each with the code of its key
// (terminal_key.h), and where they stand apart from those the forms terminals send that an
// entry may lack: the normal cursor mode's keys, the keypad's keys in application mode,
// xterm's modified keys and rxvt's Ctrl and Ctrl-Shift endings.
KeySequences KeySequencesOf(const TerminalDescription& description);
// The same, and the start of the mouse's reports as the mouse key where the terminal has one:
// the sequences the terminal screen matches.
KeySequences KeySequencesOf(const TerminalDescription& description, const TerminalMouse& mouse);

}  // namespace reader
