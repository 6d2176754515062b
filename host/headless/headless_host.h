#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"

namespace reader {

// Thrown by the headless host when the program waits for a key and the script has none left.
struct ScriptExhausted {};

// The host for tests: scripted keys and mouse events in; every cell, the cursor, the recorded port
// writes and BIOS calls, the printed bytes and standard output out. Its clock is virtual.
class HeadlessHost {
 public:
  struct Options {
    Adapter adapter = Adapter::kVga;
    int rows = 25;
    // Folder that confines the file service; empty: a fresh temporary folder, removed at the end.
    std::filesystem::path scratch;
  };

  HeadlessHost();
  explicit HeadlessHost(Options options);
  ~HeadlessHost();

  Host& host();
  VideoMemory& video();
  Console& console();
  PcHardware& pc();
  ExitChain& exitChain();

  // Keys. A key queued with `polls` > 0 stays hidden from that many keyboard tests (KeyWaiting
  // reports false) before it shows, so a test can press a key in the middle of a long run.
  void Type(std::string_view characters, int polls = 0);  // character keys, one per byte
  void Key(uint8_t code, int polls = 0);                  // one character key
  void Extended(uint8_t scanCode, int polls = 0);         // one extended key
  // A digit or the dot of the keypad: its scan code with NumLock off and its character.
  void Keypad(uint8_t scanCode, uint8_t character, int polls = 0);
  void Mouse(MouseEvent event, int polls = 0);  // one mouse event, in line with keys
  // The screen changes to `rows` rows (25..255), in line with the keys, as a terminal resized.
  void Resize(int rows, int polls = 0);
  bool mouseTracked() const;  // the program asked for mouse events (TrackMouse)
  size_t pendingKeys() const;
  int keyTests() const;  // how many times the keyboard was tested so far
  // A signal from outside (SIGTERM, ...) that the next key read or key test finds pending.
  void RaiseSignal(int signal);
  // Called each time the program waits for a key (a key read, not a key test), before the key
  // is taken, so that a test can look at the screen and the state as the user would see them.
  void OnKeyWait(std::function<void()> hook);
  // Called each time the program tests the keyboard (a long run looking for Esc).
  void OnKeyTest(std::function<void()> hook);

  // Screen.
  uint8_t CharAt(int col, int row) const;
  uint8_t AttrAt(int col, int row) const;
  std::string RowText(int row) const;  // the 80 characters of a row
  int cursorColumn() const;            // absolute, 1-based
  int cursorRow() const;
  bool cursorVisible() const;

  // Virtual clock, bell, standard output, printer.
  uint64_t elapsedMs() const;
  int bells() const;
  const std::string& standardOutput() const;
  const std::string& standardError() const;
  const std::string& printedBytes() const;
  int printRuns() const;             // EndRun calls
  void setPrinterReady(bool ready);  // ready at start
  PrinterChannel& printer();
  FileService& files();
  const std::filesystem::path& scratch() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace reader
