#include "host/web/web_host.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/console.h"
#include "host/cp437.h"
#include "host/exit_chain.h"
#include "host/pc_hardware.h"
#include "host/program_run.h"
#include "host/video_memory.h"
#include "host/web/page_query.h"
#include "host/web/print_text.h"
#include "host/web/web_keys.h"
#include "host/web/web_page.h"

namespace reader {

namespace {

// How often a run that tests the keyboard between its lines (a search, an output) gives the
// page its turn, so that its key events (Esc) come in and its screen is shown.
constexpr double kRunTurnIntervalMs = 50;

// The console's keys, time and standard output in the page. The screen is presented whenever
// the program waits for a key, sleeps or gives the page its turn, and the video memory changed.
class WebBackend : public ConsoleBackend {
 public:
  explicit WebBackend(VideoMemory& video) : video_(video) {}

  void Attach(const Console& console, const PcHardware& pc) {
    console_ = &console;
    pc_ = &pc;
  }

  bool KeyWaiting() override {
    Present();
    return reader_web_events_waiting() != 0;
  }
  bool KeyWaitingDuringRun() override {
    const double now = reader_web_now();
    if (now - lastTurn_ >= kRunTurnIntervalMs) {
      Present();
      emscripten_sleep(0);
      lastTurn_ = reader_web_now();
    }
    return reader_web_events_waiting() != 0;
  }
  KeyEvent TakeKey() override {
    Present();
    while (reader_web_events_waiting() == 0) reader_web_wait_for_event();
    lastTurn_ = reader_web_now();
    int event[4] = {};
    reader_web_take_event(event);
    if (event[0] == 2) {
      MouseEvent mouse;
      mouse.action = static_cast<MouseEvent::Action>(event[1]);
      mouse.column = event[2];
      mouse.row = event[3];
      return KeyEvent(mouse);
    }
    return KeyEvent{static_cast<uint8_t>(event[1]), event[2] != 0};
  }
  void Sleep(int ms) override {
    Present();
    emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
    lastTurn_ = reader_web_now();
  }
  void Bell() override { reader_web_bell(); }
  void WriteStdout(std::string_view text) override {
    reader_web_write(1, text.data(), static_cast<int>(text.size()));
  }
  void WriteStderr(std::string_view text) override {
    reader_web_write(2, text.data(), static_cast<int>(text.size()));
  }
  void TrackMouse() override { reader_web_track_mouse(); }
  // The page's files and printer take their bytes at once: nothing to wait for but keys.
  OutputWaitEnd WaitForOutput(int /*fd*/, int /*timeoutMs*/) override {
    return KeyWaiting() ? OutputWaitEnd::kKey : OutputWaitEnd::kReady;
  }

  void Present() {
    if (console_ == nullptr) return;
    const Frame frame{video_.generation(), console_->cursorColumn(), console_->cursorRow(),
                      pc_->cursorVisible(), pc_->brightBackground()};
    if (shown_ && frame == lastFrame_) return;
    const int count = video_.cellCount();
    cells_.resize(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
      cells_[static_cast<size_t>(i) * 2] = video_.CharAt(i);
      cells_[static_cast<size_t>(i) * 2 + 1] = video_.AttrAt(i);
    }
    reader_web_present(cells_.data(), video_.rows(), frame.column, frame.row,
                       frame.cursorVisible ? 1 : 0, frame.brightBackground ? 1 : 0);
    lastFrame_ = frame;
    shown_ = true;
  }

 private:
  struct Frame {
    uint64_t generation;
    int column, row;
    bool cursorVisible, brightBackground;
    bool operator==(const Frame&) const = default;
  };

  VideoMemory& video_;
  const Console* console_ = nullptr;
  const PcHardware* pc_ = nullptr;
  std::vector<uint8_t> cells_;
  Frame lastFrame_{};
  bool shown_ = false;
  double lastTurn_ = 0;
};

// Send-to-file as a download: the bytes are collected and handed to the browser at the close,
// named as typed. No name is taken yet, so nothing is ever overwritten.
class DownloadFileService : public FileService {
 public:
  bool Exists(const std::string& /*name*/) override { return false; }
  bool Create(const std::string& name) override {
    if (name.empty()) return false;
    name_ = name;
    bytes_.clear();
    open_ = true;
    return true;
  }
  bool Write(std::string_view bytes) override {
    if (!open_) return false;
    bytes_.append(bytes);
    return true;
  }
  bool Close() override {
    if (!open_) return false;
    open_ = false;
    reader_web_download(name_.c_str(), reinterpret_cast<const uint8_t*>(bytes_.data()),
                        static_cast<int>(bytes_.size()));
    bytes_.clear();
    return true;
  }
  void Erase() override {
    open_ = false;
    bytes_.clear();
  }
  bool IsOpen() const override { return open_; }

 private:
  std::string name_;
  std::string bytes_;
  bool open_ = false;
};

// Printing through the browser's print dialog: a run's bytes as plain text, handed over at its
// end. Not ready where the page cannot print.
class BrowserPrinterChannel : public PrinterChannel {
 public:
  bool IsReady() override { return reader_web_can_print() != 0; }
  bool Write(std::string_view bytes) override {
    run_.append(bytes);
    return true;
  }
  void EndRun() override {
    const std::string text = PrintedText(run_);
    run_.clear();
    taken_ = reader_web_print(text.data(), static_cast<int>(text.size())) != 0;
  }
  bool LastRunTaken() const override { return taken_; }

 private:
  std::string run_;
  bool taken_ = true;
};

std::string ReadWhole(const std::string& file) {
  std::string text;
  if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  return text;
}

// The local storage key of a saved position: "reader:" and the file's name.
std::string StorageKey(const std::string& stateFile) {
  return "reader:" + std::filesystem::path(stateFile).filename().string();
}

// The saved position of this volume from local storage into the state folder (a value too long
// to be one is left out), and back.
void LoadStoredState(const std::string& stateFile) {
  const std::string key = StorageKey(stateFile);
  std::vector<char> buffer(256);
  const int length =
      reader_web_storage_get(key.c_str(), buffer.data(), static_cast<int>(buffer.size()));
  if (length < 0 || length >= static_cast<int>(buffer.size())) return;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(stateFile).parent_path(), ignored);
  if (std::FILE* out = std::fopen(stateFile.c_str(), "wb")) {
    std::fwrite(buffer.data(), 1, static_cast<size_t>(length), out);
    std::fclose(out);
  }
}

void StoreState(const std::string& stateFile) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(stateFile, error)) return;
  reader_web_storage_set(StorageKey(stateFile).c_str(), ReadWhole(stateFile).c_str());
}

}  // namespace

struct WebHost::Impl {
  explicit Impl(int rows)
      : video(rows),
        backend(video),
        console(video, backend, exitChain),
        pc(Adapter::kVga, console),
        host{video, console, pc, printer, files} {
    backend.Attach(console, pc);
    pc.printerReady = [this] { return printer.IsReady(); };
  }

  VideoMemory video;
  ExitChain exitChain;
  WebBackend backend;
  Console console;
  PcHardware pc;
  BrowserPrinterChannel printer;
  DownloadFileService files;
  Host host;
};

WebHost::WebHost(int rows) : impl_(std::make_unique<Impl>(rows)) {}
WebHost::~WebHost() = default;

Host& WebHost::host() {
  return impl_->host;
}
ExitChain& WebHost::exitChain() {
  return impl_->exitChain;
}

void ShowInPage(const std::string& message) {
  reader_web_closed(message.c_str());
}

std::string PageQuery() {
  std::vector<char> buffer(1024);
  int length = reader_web_query(buffer.data(), static_cast<int>(buffer.size()));
  if (length >= static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<size_t>(length) + 1);
    length = reader_web_query(buffer.data(), static_cast<int>(buffer.size()));
  }
  return std::string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

int RunInPage(int rows, const std::string& stateFile, const std::function<void(Host&)>& program) {
  // The page's file system starts with a umask that leaves new files without any permission
  // (which it enforces): files are made as on a desktop system.
  umask(022);
  if (!stateFile.empty()) LoadStoredState(stateFile);
  WebHost web(rows);
  const ProgramOutcome outcome = RunProgram(program, web.host(), web.exitChain());
  const std::string& fatal = outcome.fatal;
  const int exitCode = fatal.empty() ? outcome.end.exitCode : 1;
  if (!stateFile.empty()) StoreState(stateFile);
  reader_web_closed(fatal.empty() ? "The book is closed; reload to read again"
                                  : ("reader: " + fatal).c_str());
  return exitCode;
}

}  // namespace reader

// The page's keyboard handler asks which PC keys an event stands for, synchronously, so that it
// can keep the browser's own handling from the keys the reader uses: the event's key in the
// buffer, the modifiers as arguments; the keys' codes in reader_web_key_codes (each the code,
// plus 256 for an extended key, plus 512 for a key the reader uses), and how many (0: none).
extern "C" {
EMSCRIPTEN_KEEPALIVE char* reader_web_key_buffer() {
  static char buffer[64];
  return buffer;
}
EMSCRIPTEN_KEEPALIVE int* reader_web_key_codes() {
  static int codes[reader::KeyList::kCapacity];
  return codes;
}
EMSCRIPTEN_KEEPALIVE int reader_web_key(int ctrl, int alt, int shift) {
  const std::string_view key(reader_web_key_buffer());
  const reader::KeyList keys = reader::PcKeyOf({key, ctrl != 0, alt != 0, shift != 0});
  int* codes = reader_web_key_codes();
  for (size_t i = 0; i < keys.size(); ++i) {
    codes[i] =
        keys[i].code + (keys[i].extended ? 256 : 0) + (reader::ReaderUsesKey(keys[i]) ? 512 : 0);
  }
  return static_cast<int>(keys.size());
}
EMSCRIPTEN_KEEPALIVE const char32_t* reader_web_glyphs() {
  return reader::kCp437Glyphs.data();
}
}
