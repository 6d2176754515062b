#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace reader {

// A mouse event on the program's screen, once mouse events are asked for: a press of the first
// button or a turn of the wheel, at a cell (1-based column and row).
struct MouseEvent {
  enum class Action : uint8_t { kPress, kWheelUp, kWheelDown };
  Action action = Action::kPress;
  int column = 1;
  int row = 1;
  bool operator==(const MouseEvent&) const = default;
};

// One key as the host delivers it: a character code, or (extended) a PC scan code; or, with
// `mouse` set, a mouse event instead of a key. A digit or the dot of the keypad is the PC's
// keypad key with NumLock off (1 End, 8 Up, ...) with keypadCharacter, what it types in a text
// field.
struct KeyEvent {
  constexpr KeyEvent() = default;
  constexpr KeyEvent(uint8_t keyCode, bool extendedKey) : code(keyCode), extended(extendedKey) {}
  constexpr explicit KeyEvent(MouseEvent mouseEvent) : mouse(mouseEvent) {}
  static constexpr KeyEvent Keypad(uint8_t scanCode, uint8_t character) {
    KeyEvent key(scanCode, true);
    key.keypadCharacter = character;
    return key;
  }

  uint8_t code = 0;
  bool extended = false;
  uint8_t keypadCharacter = 0;
  std::optional<MouseEvent> mouse;
};

// What differs between the terminal host and the headless host under the run time's console.
// The host presents the video memory when the program waits for a key, tests the keyboard or
// sleeps.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // True when a key is waiting. Never blocks.
  virtual bool KeyWaiting() = 0;
  // KeyWaiting for a run that tests the keyboard between its lines (a search, an output): a host
  // whose look at the key input is costly may look only every few milliseconds and report false
  // in between.
  virtual bool KeyWaitingDuringRun() { return KeyWaiting(); }
  // Waits (blocking, never spinning) for the next key and takes it. A signal caught meanwhile
  // ends the wait with a null key; PendingSignal then reports it. So does a change of the
  // screen's size, which TakeResize then reports.
  virtual KeyEvent TakeKey() = 0;
  // The rows the screen is to have since the terminal changed its size, or 0 while they stay.
  // The console resizes the video memory to them before it looks again.
  virtual int TakeResize() { return 0; }
  // Sleeps for ms milliseconds (the headless host advances its virtual clock).
  virtual void Sleep(int ms) = 0;
  // The console's bell.
  virtual void Bell() = 0;
  // Standard output and standard error before the screen exists (the terminal is not taken
  // over for them).
  virtual void WriteStdout(std::string_view text) = 0;
  virtual void WriteStderr(std::string_view text) = 0;
  // Asks for mouse events (presses of the first button and the wheel) from now on. A host
  // without a mouse ignores it.
  virtual void TrackMouse() {}
  // A signal from outside that ends the program, or 0. Checked wherever keys are read or tested.
  virtual int PendingSignal() { return 0; }

  // What ended a wait for an output file or device.
  enum class OutputWaitEnd { kReady, kKey, kSignal, kTimeout };
  // Waits until fd (-1: none) may take bytes, a key is waiting, a signal is caught, or timeoutMs
  // milliseconds pass (-1: no limit). An error on fd counts as ready: the write reports it.
  virtual OutputWaitEnd WaitForOutput(int fd, int timeoutMs);
};

}  // namespace reader
