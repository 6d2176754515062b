#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "host/console_backend.h"
#include "host/exit_chain.h"
#include "host/output_wait.h"
#include "host/video_memory.h"

namespace reader {

// The run time's console: text output at a cursor in consoleAttr inside a text window, line
// insertion and deletion, clearing, a delay, the key test and key read with the 0-then-scan-code
// convention, the break check and the exit chain. Host-independent: it works on the video memory
// and asks a ConsoleBackend for keys, time and standard output. It is also how file and device
// writes wait: with the keyboard and the end signals live.
class Console : public OutputWait {
 public:
  Console(VideoMemory& video, ConsoleBackend& backend, ExitChain& exitChain);

  uint8_t consoleAttr = 0x07;
  // Ctrl-C (Ctrl-Break) ends the program with exit code 255 wherever a key is read or tested.
  bool checkBreak = true;
  // The retrace-wait switch against CGA snow; it has no effect on this host.
  bool checkSnow = false;

  // Window, in absolute 1-based screen coordinates. Setting it moves the cursor to its top-left.
  void SetWindow(int x1, int y1, int x2, int y2);
  void ResetWindow();  // the whole screen
  int windowLeft() const { return x1_; }
  int windowTop() const { return y1_; }
  int windowRight() const { return x2_; }
  int windowBottom() const { return y2_; }

  // Cursor relative to the window's top-left cell (1, 1). A position outside it is ignored.
  void GotoXY(int col, int row);
  int WhereX() const { return cursorCol_ - x1_ + 1; }
  int WhereY() const { return cursorRow_ - y1_ + 1; }
  // Absolute cursor (the BIOS cursor position).
  int cursorColumn() const { return cursorCol_; }
  int cursorRow() const { return cursorRow_; }
  void SetAbsoluteCursor(int col, int row);

  // Text output at the cursor in consoleAttr: moves right, wraps at the window's right edge and
  // scrolls the window at its bottom. CR, LF, BS and BEL have their console meaning.
  void Write(std::string_view text);
  void ClrScr();  // the window in consoleAttr, cursor to its top-left
  void ClrEol();
  void InsLine();  // inserts a blank line at the cursor row of the window
  void DelLine();  // deletes the cursor row of the window

  void Delay(int ms);

  // Key test and key read. ReadKey gives a character code, or 0 followed (on the next call) by
  // the PC scan code. Both run the break check (Ctrl-C) and end on a pending signal. Mouse
  // events are no keys: both pass over them.
  bool KeyPressed();
  // KeyPressed for a run that tests the keyboard between its lines: the host may look at the
  // key input only every few milliseconds (ConsoleBackend::KeyWaitingDuringRun).
  bool KeyPressedDuringRun();
  uint8_t ReadKey();
  // True when the program is asked to end: a signal caught, or Ctrl-C waiting (with checkBreak).
  // For a wait that cannot end the program itself; never blocks or throws, and a key it takes
  // from the host stays for the next key test or read.
  bool EndRequested();
  // ReadKey for a reader of the mouse too: the code as ReadKey gives it, or a mouse event (the
  // code is 0 then, with no scan code to follow).
  std::optional<MouseEvent> ReadKeyOrMouse(uint8_t& code);
  // The character that the last key read types in a text field where it was a digit or the dot
  // of the keypad (KeyEvent::keypadCharacter), else 0.
  uint8_t keypadCharacter() const { return keypadCharacter_; }

  // A write waits: a key other than Esc that comes meanwhile is dropped (the commands that write
  // drop it too), Esc stays waiting and gives the write up.
  bool WaitForOutput(int fd, int pauseMs) override;

  // Standard output and standard error before the screen exists.
  void WriteStdout(std::string_view text);
  void WriteStderr(std::string_view text);

  // A change of the screen's rows (the terminal resized) is taken at a key read or key test:
  // handler is called with the new rows and lays the screen out again, having called Resize;
  // without a handler the console only resizes.
  void SetResizeHandler(std::function<void(int rows)> handler);
  // The video memory to rows rows (the top rows kept), the window the whole screen, the cursor
  // kept inside it.
  void Resize(int rows);

  // Ends the program: runs the exit chain, then throws ProgramEnd.
  [[noreturn]] void Halt(int exitCode);
  [[noreturn]] void Break();  // Ctrl-Break: exit code 255

  ExitChain& exitChain() { return exitChain_; }
  ConsoleBackend& backend() { return backend_; }
  VideoMemory& video() { return video_; }

 private:
  void CheckSignal();
  bool KeyPressed(bool duringRun);
  // Takes a change of size from the backend; true when there was one.
  bool ApplyResize();
  void ScrollUp(int top, int bottom);
  void PutAtCursor(uint8_t ch);

  VideoMemory& video_;
  ConsoleBackend& backend_;
  ExitChain& exitChain_;
  int x1_ = 1, y1_ = 1, x2_ = 80, y2_ = 25;
  int cursorCol_ = 1, cursorRow_ = 1;
  std::optional<uint8_t> pendingScan_;
  std::optional<KeyEvent> peeked_;
  uint8_t keypadCharacter_ = 0;
  int seenSignal_ = 0;  // a signal EndRequested found, for the next break check
  std::function<void(int rows)> resizeHandler_;
};

}  // namespace reader
