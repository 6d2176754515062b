/*
 * Derives the prompt's attribute from the header and copies saved attributes from the reader's
 * state to the console; RestoreConsole puts the attribute in place before it clears the screen.
 */
#include "ui/console_attributes.h"

#include "ui/reader.h"

namespace reader {

void UpdatePromptAttr(Reader& r) {
  const uint8_t scheme = r.volume.header.schemeNumber();
  r.state.promptAttr = (scheme == 4 || scheme == 7) ? 0x0F : 0x1F;
}

void UseTextAttr(Reader& r) {
  r.host.console.consoleAttr = r.state.textAttr;
}

void RestoreConsole(Reader& r) {
  r.screen.RestoreBlinking(r.state.adapterClass);
  r.screen.CursorOn();
  Console& console = r.host.console;
  console.consoleAttr = r.state.savedTextAttr;
  console.ClrScr();
}

}  // namespace reader
