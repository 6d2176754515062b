#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_layer.h"

namespace reader {

// The keyboard and the one-line text field of the bottom-row prompts.
class LineInput {
 public:
  LineInput(Host& host, ScreenLayer& screen);

  // A character code, or for a key without one the PC scan code with extendedKey set. Mouse
  // events are passed over.
  uint8_t ReadKeyCode();
  // ReadKeyCode for a reader of the mouse too: the key as ReadKeyCode gives it (its code and
  // extendedKey), or a mouse event (extendedKey unchanged).
  KeyEvent ReadKeyOrMouse();
  // Whether the last key read had no character code (its code is the PC scan code).
  bool extendedKey() const { return extendedKey_; }
  // For a long run that Esc stops, between its lines: a waiting key is read (any other key is
  // dropped) and the answer is whether it was a plain Esc. Nothing waits for a key; the key
  // input is looked at only every few milliseconds (Console::KeyPressedDuringRun).
  bool EscWaiting();
  // The same, but any key whose code is 27 counts: a plain Esc, and Alt-] (scan code 27) too.
  bool EscCodeWaiting();
  void WriteConsoleAt(int col, int row, std::string_view text);
  void ShowFieldCursor();
  // Edits a field of width characters at (col, row); key receives the key that ended the input.
  std::string EditField(int col, int row, int width, const std::string& initial, uint8_t& key);
  void PromptField(int col, int row, int width, std::string_view prompt, std::string& text,
                   uint8_t& key);

  bool insertMode = true;  // kept from one field to the next

 private:
  Host& host_;
  ScreenLayer& screen_;
  bool extendedKey_ = false;
};

}  // namespace reader
