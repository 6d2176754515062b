#pragma once

namespace reader {

struct Reader;

// promptAttr from the header's schemeNumber: white on black for the blue-bar schemes 4 and 7,
// white on blue otherwise.
void UpdatePromptAttr(Reader& r);

// consoleAttr := textAttr.
void UseTextAttr(Reader& r);

// Blinking back, cursor on, the attribute found at start, the screen cleared.
void RestoreConsole(Reader& r);

}  // namespace reader
