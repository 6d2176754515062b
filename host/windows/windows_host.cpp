/*
 * Runs a text program on a Windows console: its video memory is drawn into a console screen
 * buffer, and console input records become queued key events. The first Show after Attach takes
 * the console over; from then on each wait, key test or sleep draws what changed, and GiveBack
 * restores the console and then writes out the text held back meanwhile. Control events arrive on
 * another thread and reach the program only through the atomics and two events declared at the
 * top. RunOnWindowsConsole builds the host, runs the program, gives the console back and turns the
 * outcome into an exit code.
 */
#include "host/windows/windows_host.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/key_codes.h"
#include "host/local_file_service.h"
#include "host/monochrome_display.h"
#include "host/pc_hardware.h"
#include "host/program_end.h"
#include "host/program_run.h"
#include "host/video_memory.h"
#include "host/windows/console_cells.h"
#include "host/windows/control_events.h"
#include "host/windows/windows_keys.h"

namespace reader {

namespace {

// The window height is clamped to these once, at construction: a window of 20 rows gives a 25-row
// screen, one of 30 rows gives 30.
constexpr int kMinRows = 25;
constexpr int kMaxRows = 255;
constexpr auto kShowInterval = std::chrono::milliseconds(16);
constexpr size_t kMaxQueuedKeys = 256;
// Windows ends a process this long after a close, log-off or shut-down event.
constexpr DWORD kCloseGraceMs = 4000;

// What the console control handler shares with the program (it runs on a thread of its own).
std::atomic<int> pendingSignal{0};
// Ctrl-C that came as an event, not as a key (a console whose input still processes Ctrl-C
// sends it so): the key the program handles itself.
std::atomic<bool> ctrlCPressed{false};
// A manual-reset event: after a signal it stays set, so later waits on it return at once too. Only
// a Ctrl-C taken as a key resets it, in ReadAvailable.
HANDLE wakeEvent = nullptr;  // set with every signal: ends any wait
HANDLE doneEvent = nullptr;  // set once the console is given back
// The console's own state for the crash filter.
std::atomic<HANDLE> ownBuffer{nullptr};
std::atomic<HANDLE> inputHandle{nullptr};
std::atomic<DWORD> ownInputMode{0};

// Runs on a thread that Windows makes, so it touches nothing of the backend, only the atomics and
// the events.
BOOL WINAPI OnControlEvent(DWORD event) {
  const ControlEventMeaning meaning = MeaningOfControlEvent(event);
  if (meaning.ctrlCKey) {
    ctrlCPressed = true;
  } else {
    // Only the first signal is kept: the exchange succeeds while pendingSignal is 0, so a later
    // event does not replace it.
    int none = 0;
    pendingSignal.compare_exchange_strong(none, meaning.signal);
  }
  // Set after the flag or the signal is stored, so that a wait it ends finds the reason already
  // there.
  SetEvent(wakeEvent);
  // The program gets its time to run the exit chain and give the console back.
  if (meaning.endsProcess) WaitForSingleObject(doneEvent, kCloseGraceMs);
  // TRUE marks the event as handled; otherwise the default handler would run and end the process.
  return TRUE;
}

// Called from GiveBack, the crash filter and the terminate handler. The exchange lets only the
// first caller after a takeover restore anything, and a call with no takeover does nothing.
void RestoreConsole() {
  if (HANDLE own = ownBuffer.exchange(nullptr)) {
    SetConsoleActiveScreenBuffer(own);
    SetConsoleMode(inputHandle.load(), ownInputMode.load());
  }
}

// Puts the console back first, then lets the usual handling of the crash go on.
LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  RestoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

// GetConsoleMode succeeds only on a console handle, so it tells a real console from a standard
// handle redirected to a file or a pipe. Throws when no console can be opened either way.
HANDLE OpenConsole(DWORD stdHandle, const wchar_t* device) {
  HANDLE handle = GetStdHandle(stdHandle);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    return handle;
  }
  // Redirected: the console itself, as a terminal program opens its controlling terminal.
  handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("no console");
  return handle;
}

// The console's keys, time and standard output. The screen is presented at every key wait, key
// test or sleep (at most about 60 times a second while the program only tests the keyboard),
// with one write of the rectangle of changed cells.
class WindowsBackend : public ConsoleBackend {
 public:
  WindowsBackend() {
    input_ = OpenConsole(STD_INPUT_HANDLE, L"CONIN$");
    output_ = OpenConsole(STD_OUTPUT_HANDLE, L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info)) {
      // The window's edges are inclusive, hence the + 1: Top 0 and Bottom 29 are 30 rows.
      rows_ = std::clamp(info.srWindow.Bottom - info.srWindow.Top + 1, kMinRows, kMaxRows);
      columns_ = std::max<int>(VideoMemory::kColumns, info.srWindow.Right - info.srWindow.Left + 1);
      ownColours_ = static_cast<uint8_t>(info.wAttributes & 0xFF);
    }
    // The console always has its sixteen colours: only NO_COLOR takes them away.
    monochrome_ = ShownAsMonochrome(16, std::getenv("NO_COLOR"));
  }
  ~WindowsBackend() override { GiveBack(); }

  int rows() const { return rows_; }
  bool monochrome() const { return monochrome_; }
  // Until this is called video_ is null and Show does nothing, so the console is left as it was.
  // The three objects must outlive the last Show.
  void Attach(VideoMemory& video, const Console& console, const PcHardware& pc) {
    video_ = &video;
    console_ = &console;
    pc_ = &pc;
  }

  // A pending signal hides the queued keys, here and in TakeKey, so the program meets the signal
  // before any key typed ahead of it.
  bool KeyWaiting() override {
    Show(true);
    if (PendingSignal() == 0) Pump(0);
    return PendingSignal() == 0 && !keys_.empty();
  }
  // Blocks until there is a key or a signal; a signal gives an empty KeyEvent. It loops because
  // Pump can return after records that make no key, such as a mouse move.
  KeyEvent TakeKey() override {
    for (;;) {
      if (PendingSignal() != 0) return KeyEvent{};
      if (!keys_.empty()) {
        const KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
      }
      Show(false);
      Pump(INFINITE);
    }
  }
  // A control event cuts the sleep short. Keys do not: they stay in the console's input until the
  // next Pump.
  void Sleep(int ms) override {
    Show(false);
    WaitForSingleObject(wakeEvent, static_cast<DWORD>(std::max(ms, 0)));
  }
  void Bell() override { MessageBeep(MB_OK); }
  void WriteStdout(std::string_view text) override { Write(stdout, deferredStdout_, text); }
  void WriteStderr(std::string_view text) override { Write(stderr, deferredStderr_, text); }
  // Before the takeover only the flag is kept; TakeOver then applies it through SetInputMode.
  void TrackMouse() override {
    mouse_ = true;
    if (screen_ != nullptr) SetInputMode();
  }
  int PendingSignal() override { return pendingSignal.load(); }
  // No file of this host is waited on here (fd is not watched): a device that does not take its
  // bytes is waited on by its own channel, which looks in here between steps of its wait. Only
  // the keys and the signals end the pause.
  OutputWaitEnd WaitForOutput(int fd, int timeoutMs) override {
    Show(false);
    if (fd >= 0) return OutputWaitEnd::kReady;
    // A fixed deadline, so records that make no key do not lengthen the wait: with 50 ms given and
    // a mouse move after 30, the next wait is at most 20. A timeout of 0 reads the input once and
    // returns; a negative one has no limit, and the deadline is not used.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Pump(0);
      if (PendingSignal() != 0) return OutputWaitEnd::kSignal;
      if (!keys_.empty()) return OutputWaitEnd::kKey;
      DWORD wait = INFINITE;
      if (timeoutMs >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return OutputWaitEnd::kTimeout;
        wait = static_cast<DWORD>(left.count());
      }
      HANDLE handles[2] = {wakeEvent, input_};
      if (WaitForMultipleObjects(2, handles, FALSE, wait) == WAIT_TIMEOUT) {
        return OutputWaitEnd::kTimeout;
      }
    }
  }

  // The order matters: the last screen is drawn, the console's own buffer is made active, the
  // program's is closed, and only then does the held-back text go out, where it stays visible. A
  // second call finds nothing left to do. A Show after it would take the console over again, as
  // video_ stays set.
  void GiveBack() {
    if (screen_ != nullptr) {
      Show(false);
      RestoreConsole();
      CloseHandle(screen_);
      screen_ = nullptr;
    }
    Flush(stdout, deferredStdout_);
    Flush(stderr, deferredStderr_);
  }

 private:
  // While the program's buffer is on show the text is held back, since written now it would not
  // land on the user's own screen in view; GiveBack flushes it.
  void Write(FILE* stream, std::string& deferred, std::string_view text) {
    if (screen_ != nullptr) {
      deferred.append(text);
      return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  }
  static void Flush(FILE* stream, std::string& deferred) {
    if (deferred.empty()) return;
    std::fwrite(deferred.data(), 1, deferred.size(), stream);
    std::fflush(stream);
    deferred.clear();
  }

  // Processed input is left out, so Ctrl-C arrives as a key record, and so are line input and
  // echo. The extended flag without quick edit turns quick edit off, which would otherwise take
  // the mouse for selecting text.
  void SetInputMode() {
    SetConsoleMode(input_,
                   ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (mouse_ ? ENABLE_MOUSE_INPUT : 0));
  }

  // A screen buffer of the program's own, as wide as the window and as tall as the screen.
  void TakeOver() {
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) {
      screen_ = nullptr;
      throw std::runtime_error("cannot make a console screen buffer");
    }
    FitBuffer();
    DWORD mode = 0;
    GetConsoleMode(input_, &mode);
    // The handle and the mode are stored before ownBuffer, because RestoreConsole takes a non-null
    // ownBuffer to mean that both are valid. All three are set before the switch, so a crash right
    // after it can still be undone.
    inputHandle = input_;
    ownInputMode = mode;
    ownBuffer = output_;
    SetConsoleActiveScreenBuffer(screen_);
    SetInputMode();
  }

  // A console window may never be larger than its buffer, so the window is first shrunk to one
  // row, then the buffer is sized, then the window is grown to fill it.
  void FitBuffer() {
    const SHORT width = static_cast<SHORT>(columns_);
    const SHORT height = static_cast<SHORT>(rows_);
    SMALL_RECT small{0, 0, static_cast<SHORT>(std::min<int>(width, 80) - 1), 0};
    SetConsoleWindowInfo(screen_, TRUE, &small);
    SetConsoleScreenBufferSize(screen_, COORD{width, height});
    SMALL_RECT whole{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &whole);
    // Forgets what was drawn: no composed cell is expected to equal this filler, so the next
    // Present writes the screen whole. The cursor is forgotten too and set again.
    shown_.assign(static_cast<size_t>(VideoMemory::kColumns) * static_cast<size_t>(rows_),
                  ConsoleCell{0, 0xFFFF});
    cursorShown_.reset();
  }

  // A throttled call within the interval draws nothing, but no change is lost: it stays in video
  // memory and is found by the next Show that draws. The call that takes the console over always
  // draws.
  void Show(bool throttled) {
    if (video_ == nullptr) return;
    if (screen_ == nullptr) {
      TakeOver();
      throttled = false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (throttled && now - lastShown_ < kShowInterval) return;
    lastShown_ = now;
    Present();
  }

  void Present() {
    const bool bright = pc_ != nullptr && pc_->brightBackground();
    constexpr int kColumns = VideoMemory::kColumns;
    std::vector<ConsoleCell> cells(shown_.size());
    // An empty rectangle to start with; bottom still at -1 after the loops means that no cell
    // changed, and nothing is written.
    int top = rows_, bottom = -1, left = kColumns, right = -1;
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < kColumns; ++col) {
        const int index = row * kColumns + col;
        cells[index] = ComposeConsoleCell(video_->CharAt(index), video_->AttrAt(index), bright,
                                          monochrome_, ownColours_);
        if (cells[index] == shown_[index]) continue;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, col);
        right = std::max(right, col);
      }
    }
    if (bottom >= 0) {
      const int width = right - left + 1;
      const int height = bottom - top + 1;
      // Holds the smallest rectangle round all the changes. Changes at row 2, column 5 and row 4,
      // column 60 give 3 rows of 56 cells, 168 in all; the second lands at (4 - 2) * 56 + 55 =
      // 167, the last.
      std::vector<CHAR_INFO> block(static_cast<size_t>(width * height));
      for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
          const ConsoleCell& cell = cells[row * kColumns + col];
          CHAR_INFO& out = block[(row - top) * width + (col - left)];
          out.Char.UnicodeChar = static_cast<WCHAR>(cell.glyph);
          out.Attributes = cell.attributes;
        }
      }
      SMALL_RECT region{static_cast<SHORT>(left), static_cast<SHORT>(top),
                        static_cast<SHORT>(right), static_cast<SHORT>(bottom)};
      WriteConsoleOutputW(screen_, block.data(),
                          COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}, COORD{0, 0},
                          &region);
      shown_ = std::move(cells);
    }
    if (console_ == nullptr || pc_ == nullptr) return;
    const Cursor cursor{console_->cursorColumn(), console_->cursorRow(), pc_->cursorVisible(),
                        ConsoleCursorSize(pc_->cursorStart(), pc_->cursorEnd(),
                                          monochrome_ ? kMonochromeCellLines : kColourCellLines)};
    if (cursorShown_ && *cursorShown_ == cursor) return;
    const CONSOLE_CURSOR_INFO info{cursor.size, cursor.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen_, &info);
    // The program's cursor counts from 1, the console's from 0.
    SetConsoleCursorPosition(
        screen_, COORD{static_cast<SHORT>(cursor.column - 1), static_cast<SHORT>(cursor.row - 1)});
    cursorShown_ = cursor;
  }

  // Reads every input record there is; with none there, waits up to timeoutMs for one or for a
  // signal.
  void Pump(DWORD timeoutMs) {
    // Input already there is taken without a wait. Otherwise there is one wait at most, which can
    // end with nothing queued, so callers that need a key call again.
    if (ReadAvailable() || timeoutMs == 0 || PendingSignal() != 0) return;
    HANDLE handles[2] = {wakeEvent, input_};
    WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
    ReadAvailable();
  }

  bool ReadAvailable() {
    bool any = false;
    if (ctrlCPressed.exchange(false)) {
      // Without the reset the event would stay set and every later wait would end at once, turning
      // TakeKey into a busy loop.
      ResetEvent(wakeEvent);
      Queue(KeyEvent{kCtrlC, false});
      any = true;
    }
    for (;;) {
      DWORD count = 0;
      // ReadConsoleInputW blocks when there is no record, so the count is looked at first. Records
      // are read up to 64 at a time: 100 waiting are read as 64 and then 36.
      if (!GetNumberOfConsoleInputEvents(input_, &count) || count == 0) return any;
      INPUT_RECORD records[64];
      DWORD read = 0;
      if (!ReadConsoleInputW(input_, records, std::min<DWORD>(count, 64), &read) || read == 0) {
        return any;
      }
      // Take stands first in the expression so that it runs for every record, even once any is
      // true.
      for (DWORD i = 0; i < read; ++i) any = Take(records[i]) || any;
    }
  }

  // Returns true only when the record was turned into key events; a resize is dealt with here but
  // counts as no key.
  bool Take(const INPUT_RECORD& record) {
    switch (record.EventType) {
      case KEY_EVENT: {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const bool down = key.bKeyDown != FALSE;
        const char32_t character = joiner_.Join(down, static_cast<char16_t>(key.uChar.UnicodeChar));
        const KeyList keys = TranslateConsoleKey(
            {down, key.wVirtualKeyCode, key.wVirtualScanCode, character, key.dwControlKeyState});
        if (keys.empty()) return false;
        // A held key can come as one record with a count: 3 repeats of a key that translates to
        // two events queue six, in pairs. A count of 0 is taken as 1.
        for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) {
          for (const KeyEvent& event : keys) Queue(event);
        }
        return true;
      }
      case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        MouseEvent event;
        event.column = mouse.dwMousePosition.X + 1;
        event.row = mouse.dwMousePosition.Y + 1;
        // The wheel is tested first because its records have non-zero event flags, which the next
        // branch rejects. The high word is signed: 120 is up, and 0xFF88, which is -120, is down.
        if (mouse.dwEventFlags == MOUSE_WHEELED) {
          const bool up = static_cast<SHORT>(HIWORD(mouse.dwButtonState)) > 0;
          event.action = up ? MouseEvent::Action::kWheelUp : MouseEvent::Action::kWheelDown;
        } else if (mouse.dwEventFlags != 0 ||
                   (mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) == 0) {
          return false;  // a move, a double click's second press, a release
        }
        // The window can be wider than the program's screen; a click beyond the screen is dropped.
        if (event.column > VideoMemory::kColumns || event.row > rows_) return false;
        Queue(KeyEvent(event));
        return true;
      }
      case WINDOW_BUFFER_SIZE_EVENT:
        // A resized window: the buffer fitted again and drawn whole.
        if (screen_ != nullptr) {
          CONSOLE_SCREEN_BUFFER_INFO info{};
          if (GetConsoleScreenBufferInfo(screen_, &info)) {
            // Only the width follows the window. rows_ stays as it was, since the video memory was
            // built with that height.
            columns_ =
                std::max<int>(VideoMemory::kColumns, info.srWindow.Right - info.srWindow.Left + 1);
          }
          FitBuffer();
          Present();
        }
        return false;
      default:
        return false;
    }
  }

  // A full queue drops new keys, except Ctrl-C, which can always get in and stop a program that is
  // not reading its keys.
  void Queue(KeyEvent key) {
    if (keys_.size() < kMaxQueuedKeys || (!key.extended && key.code == kCtrlC)) {
      keys_.push_back(key);
    }
  }

  struct Cursor {
    int column, row;
    bool visible;
    DWORD size;
    bool operator==(const Cursor&) const = default;
  };

  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;  // the console's own screen buffer
  HANDLE screen_ = nullptr;  // the program's, while it holds the console
  int rows_ = kMinRows;
  int columns_ = VideoMemory::kColumns;
  bool mouse_ = false;
  bool monochrome_ = false;
  uint8_t ownColours_ = 0x07;  // the attributes of the console's own buffer
  VideoMemory* video_ = nullptr;
  const Console* console_ = nullptr;
  const PcHardware* pc_ = nullptr;
  std::vector<ConsoleCell> shown_;
  std::optional<Cursor> cursorShown_;
  ConsoleCharacterJoiner joiner_;
  std::deque<KeyEvent> keys_;
  std::string deferredStdout_;
  std::string deferredStderr_;
  std::chrono::steady_clock::time_point lastShown_{};
};

// A printer that is never ready.
class NoPrinter : public PrinterChannel {
 public:
  bool IsReady() override { return false; }
  bool Write(std::string_view) override { return false; }
  void EndRun() override {}
};

}  // namespace

// The members are built in the order declared and destroyed in reverse, so the order is part of
// the design: the backend comes first because video needs its rows, and the printer, which keeps a
// pointer to the console to wait with, is destroyed before it.
struct WindowsHost::Impl {
  explicit Impl(std::unique_ptr<PrinterChannel> channel)
      : video(backend.rows()),
        console(video, backend, exitChain),
        pc(backend.monochrome() ? Adapter::kMonochrome : Adapter::kVga, console),
        printer(channel ? std::move(channel) : std::make_unique<NoPrinter>()),
        files(std::string{}, false, &console),
        host{video, console, pc, *printer, files} {
    backend.Attach(video, console, pc);
    printer->WaitWith(console);
    // Captures this, so an Impl must not move; WindowsHost keeps it behind a unique_ptr.
    pc.printerReady = [this] { return printer->IsReady(); };
  }

  WindowsBackend backend;
  VideoMemory video;
  ExitChain exitChain;
  Console console;
  PcHardware pc;
  std::unique_ptr<PrinterChannel> printer;
  LocalFileService files;
  Host host;
};

WindowsHost::WindowsHost(std::unique_ptr<PrinterChannel> printer) {
  // Both events must exist before the handler is installed, as it uses them without a check. They
  // belong to the process and are made once, however many hosts follow.
  if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (doneEvent == nullptr) doneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetUnhandledExceptionFilter(OnCrash);
  impl_ = std::make_unique<Impl>(std::move(printer));
}

WindowsHost::~WindowsHost() {
  // Done here and not left to the backend's destructor: the last Show reads video, console and pc,
  // which are destroyed before the backend.
  GiveBackConsole();
}

Host& WindowsHost::host() {
  return impl_->host;
}
ExitChain& WindowsHost::exitChain() {
  return impl_->exitChain;
}
int WindowsHost::PendingSignal() {
  return impl_->backend.PendingSignal();
}
void WindowsHost::GiveBackConsole() {
  if (impl_) impl_->backend.GiveBack();
  // Comes last, because it frees a handler waiting on a close event, and Windows may end the
  // process as soon as that handler returns.
  SetEvent(doneEvent);
}

// Returns 1 when the host cannot be made or the program ends with a fatal error.
int RunOnWindowsConsole(std::function<std::unique_ptr<PrinterChannel>()> makePrinter,
                        std::function<void(Host&)> program, const std::string& programName) {
  std::optional<WindowsHost> made;
  try {
    made.emplace(makePrinter ? makePrinter() : nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.what());
    return 1;
  }
  // An exception that nothing catches ends here, with the console restored before the abort.
  std::set_terminate([] {
    RestoreConsole();
    std::abort();
  });
  ProgramOutcome outcome;
  // Stays valid across the assignment below, which fills the same outcome object.
  ProgramEnd& end = outcome.end;
  {
    WindowsHost& windows = *made;
    outcome = RunProgram(program, windows.host(), windows.exitChain());
    // A signal that the program's end did not report, such as one that came as it finished, still
    // decides the exit code.
    if (end.signal == 0) end.signal = windows.PendingSignal();
    windows.GiveBackConsole();
  }
  // The host goes before anything more is printed, so the messages below reach the user's own
  // screen.
  made.reset();
  if (end.ctrlBreak) {
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
  }
  if (!outcome.fatal.empty()) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), outcome.fatal.c_str());
    return 1;
  }
  // A fatal error has already won over a signal, and a signal wins over the program's own exit
  // code. The status is 0xC000013A, which as an int is negative.
  if (end.signal != 0) return static_cast<int>(STATUS_CONTROL_C_EXIT);
  return end.exitCode;
}

}  // namespace reader
