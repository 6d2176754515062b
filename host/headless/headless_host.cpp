/*
 * Runs the program's console, hardware, printer and files without a terminal, for tests. The test
 * queues keys, mouse events and changes of size, and Console takes them in that order through
 * ScriptedBackend; the screen and the captured output can be read back afterwards. Impl owns the
 * parts and ties them together. Time is a counter that sleeps and timed waits move on. The queue
 * must last to the end of the run: a take from an empty one throws ScriptExhausted.
 */
#include "host/headless/headless_host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif
#include <stdlib.h>

#include <system_error>
#include <utility>

#include "host/local_file_service.h"

namespace reader {

namespace {

#ifndef _WIN32
constexpr int kFilePollMs = 1;
#endif

struct ScriptedKey {
  KeyEvent key;
  // Counts the key tests that still miss this entry: with 2, two tests report no key and the third
  // finds it. A take without a test ignores it.
  int polls;
  int resizeRows = 0;  // not a key: the screen's new rows
};

// Keys and mouse events from a script, a virtual clock, a bell counter and captured standard
// output and standard error.
class ScriptedBackend : public ConsoleBackend {
 public:
  bool KeyWaiting() override {
    ++keyTests;
    if (keyTestHook) keyTestHook();
    if (keys.empty()) return false;
    if (keys.front().polls > 0) {
      --keys.front().polls;
      return false;
    }
    tested = true;
    return true;
  }
  KeyEvent TakeKey() override {
    // A take right after a successful key test belongs to that test; any other take is a wait.
    const bool wait = !tested;
    tested = false;
    // Runs before the check for an empty queue, so the hook may still supply the key.
    if (wait && keyWaitHook) keyWaitHook();
    if (keys.empty()) throw ScriptExhausted{};
    const ScriptedKey next = keys.front();
    keys.pop_front();
    // A change of size returns a null key and leaves its rows here for the TakeResize that
    // follows.
    resizeRows = next.resizeRows;
    return next.key;
  }
  int TakeResize() override { return std::exchange(resizeRows, 0); }
  void Sleep(int ms) override {
    // A negative time must not reach the cast, which would turn it into a huge unsigned number.
    if (ms > 0) elapsedMs += static_cast<uint64_t>(ms);
  }
  void Bell() override { ++bells; }
  void WriteStdout(std::string_view text) override { standardOutput.append(text); }
  void WriteStderr(std::string_view text) override { standardError.append(text); }
  void TrackMouse() override { mouseTracked = true; }
  int PendingSignal() override {
    // Reading clears the signal, so the caller has to act on it or keep it, as Console does in
    // seenSignal_.
    const int sig = signal;
    signal = 0;
    return sig;
  }
  // Each wait is a keyboard test; the file itself is polled for a moment at most, so that a
  // test's key hidden for some tests comes while a write waits.
  OutputWaitEnd WaitForOutput(int fd, int timeoutMs) override {
    // Looks at the signal but leaves it set, so that Console's next CheckSignal finds it.
    if (signal != 0) return OutputWaitEnd::kSignal;
    if (KeyWaiting()) return OutputWaitEnd::kKey;
    // The clock moves by the whole timeout even when the file is ready at once: 500 adds 500 to
    // elapsedMs, -1 adds nothing.
    if (timeoutMs > 0) elapsedMs += static_cast<uint64_t>(timeoutMs);
#ifdef _WIN32
    // Files on Windows are written without a readiness wait.
    return fd >= 0 ? OutputWaitEnd::kReady : OutputWaitEnd::kTimeout;
#else
    pollfd file{fd, POLLOUT, 0};
    // With fd -1 poll watches nothing and returns 0 at once, hence kTimeout; an error, being
    // nonzero, counts as ready.
    return poll(&file, fd >= 0 ? 1 : 0, fd >= 0 ? kFilePollMs : 0) == 0 ? OutputWaitEnd::kTimeout
                                                                        : OutputWaitEnd::kReady;
#endif
  }

  std::deque<ScriptedKey> keys;
  int keyTests = 0;
  uint64_t elapsedMs = 0;
  int bells = 0;
  std::string standardOutput;
  std::string standardError;
  bool mouseTracked = false;
  int signal = 0;
  int resizeRows = 0;
  bool tested = false;
  std::function<void()> keyWaitHook;
  std::function<void()> keyTestHook;
};

// Records every printed byte; readiness is set by the test.
class RecordingPrinter : public PrinterChannel {
 public:
  bool IsReady() override { return ready; }
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  void EndRun() override { ++runs; }

  bool ready = true;
  std::string bytes_;
  int runs = 0;
};

// A fresh folder under the system's temporary folder.
std::filesystem::path MakeScratchFolder() {
#ifdef _WIN32
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0;; ++attempt) {
    std::filesystem::path folder =
        base / ("reader-scratch-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64() + attempt));
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    // Only a name already taken is worth another try with the next number; other errors throw at
    // once.
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "CreateDirectory");
    }
  }
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "reader-scratch-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  return pattern;
#endif
}

}  // namespace

struct HeadlessHost::Impl {
  explicit Impl(Options o)
      : options(std::move(o)),
        ownsScratch(options.scratch.empty()),
        scratch(ownsScratch ? MakeScratchFolder() : options.scratch),
        video(options.rows),
        console(video, backend, exitChain),
        pc(options.adapter, console),
        files(scratch.string(), true, &console),
        host{video, console, pc, printer, files} {
    // Reads the flag at each call, so a later setPrinterReady counts; it captures this, so Impl
    // must stay at its address.
    pc.printerReady = [this] { return printer.ready; };
  }
  ~Impl() {
    // The file is closed before its folder is removed, which an open file can prevent on Windows.
    if (files.IsOpen()) files.Close();
    if (ownsScratch) {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    }
  }

  // Members are built in the order declared here, and it matters: ownsScratch reads options,
  // scratch reads ownsScratch, and console, pc, files and host are given members above them.
  Options options;
  bool ownsScratch;
  std::filesystem::path scratch;
  ScriptedBackend backend;
  ExitChain exitChain;
  VideoMemory video;
  Console console;
  PcHardware pc;
  RecordingPrinter printer;
  LocalFileService files;
  Host host;
};

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}
HeadlessHost::HeadlessHost(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
HeadlessHost::~HeadlessHost() = default;

Host& HeadlessHost::host() {
  return impl_->host;
}
VideoMemory& HeadlessHost::video() {
  return impl_->video;
}
Console& HeadlessHost::console() {
  return impl_->console;
}
PcHardware& HeadlessHost::pc() {
  return impl_->pc;
}
ExitChain& HeadlessHost::exitChain() {
  return impl_->exitChain;
}

void HeadlessHost::Type(std::string_view characters, int polls) {
  // Each character has its own polls: "ab" with 2 gives two empty tests, a, two more empty tests,
  // b. The cast keeps bytes above 127 as codes 128 to 255.
  for (char c : characters) Key(static_cast<uint8_t>(c), polls);
}
void HeadlessHost::Key(uint8_t code, int polls) {
  impl_->backend.keys.push_back({KeyEvent{code, false}, polls});
}
void HeadlessHost::Extended(uint8_t scanCode, int polls) {
  impl_->backend.keys.push_back({KeyEvent{scanCode, true}, polls});
}
void HeadlessHost::Keypad(uint8_t scanCode, uint8_t character, int polls) {
  impl_->backend.keys.push_back({KeyEvent::Keypad(scanCode, character), polls});
}
void HeadlessHost::Mouse(MouseEvent event, int polls) {
  impl_->backend.keys.push_back({KeyEvent(event), polls});
}
void HeadlessHost::Resize(int rows, int polls) {
  // Queued like a key, so it takes effect only after the entries before it are taken.
  impl_->backend.keys.push_back({KeyEvent{}, polls, rows});
}
bool HeadlessHost::mouseTracked() const {
  return impl_->backend.mouseTracked;
}
size_t HeadlessHost::pendingKeys() const {
  // Counts queued mouse events and changes of size too, but not an event that Console already
  // holds.
  return impl_->backend.keys.size();
}
int HeadlessHost::keyTests() const {
  return impl_->backend.keyTests;
}
void HeadlessHost::RaiseSignal(int signal) {
  impl_->backend.signal = signal;
}
void HeadlessHost::OnKeyWait(std::function<void()> hook) {
  impl_->backend.keyWaitHook = std::move(hook);
}
void HeadlessHost::OnKeyTest(std::function<void()> hook) {
  impl_->backend.keyTestHook = std::move(hook);
}

uint8_t HeadlessHost::CharAt(int col, int row) const {
  return impl_->video.CharAt(VideoMemory::IndexOf(col, row));
}
uint8_t HeadlessHost::AttrAt(int col, int row) const {
  return impl_->video.AttrAt(VideoMemory::IndexOf(col, row));
}
std::string HeadlessHost::RowText(int row) const {
  std::string text;
  text.reserve(VideoMemory::kColumns);
  for (int col = 1; col <= VideoMemory::kColumns; ++col) {
    // These are raw code page 437 bytes, not UTF-8, and trailing blanks are kept, so column 1 is
    // at index 0.
    text.push_back(static_cast<char>(CharAt(col, row)));
  }
  return text;
}
int HeadlessHost::cursorColumn() const {
  return impl_->console.cursorColumn();
}
int HeadlessHost::cursorRow() const {
  return impl_->console.cursorRow();
}
bool HeadlessHost::cursorVisible() const {
  return impl_->pc.cursorVisible();
}

uint64_t HeadlessHost::elapsedMs() const {
  return impl_->backend.elapsedMs;
}
int HeadlessHost::bells() const {
  return impl_->backend.bells;
}
const std::string& HeadlessHost::standardOutput() const {
  return impl_->backend.standardOutput;
}
const std::string& HeadlessHost::standardError() const {
  return impl_->backend.standardError;
}
const std::string& HeadlessHost::printedBytes() const {
  return impl_->printer.bytes_;
}
int HeadlessHost::printRuns() const {
  return impl_->printer.runs;
}
void HeadlessHost::setPrinterReady(bool ready) {
  impl_->printer.ready = ready;
}
PrinterChannel& HeadlessHost::printer() {
  return impl_->printer;
}
FileService& HeadlessHost::files() {
  return impl_->files;
}
const std::filesystem::path& HeadlessHost::scratch() const {
  return impl_->scratch;
}

}  // namespace reader
