// What presenting the screen costs on the terminal: the bytes written to a pseudo-terminal
// (TERM xterm-256color, 80 x 25) for a full repaint of a screen of prose (a bar on the top and
// bottom rows, 23 rows of text between) against the same screen with its text scrolled by one
// line. Counters: bytes per present.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"

namespace {

using reader::TerminalScreen;
using reader::VideoMemory;

constexpr int kRows = 25;

const std::vector<std::string>& ProseLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> result;
    std::ifstream in(READER_CORPUS_DIR "/pride-and-prejudice.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.push_back(line.substr(0, 80));
    }
    return result;
  }();
  return lines;
}

void WriteRow(VideoMemory& video, int row, const std::string& text, uint8_t attr) {
  for (int col = 1; col <= VideoMemory::kColumns; ++col) {
    const size_t i = static_cast<size_t>(col - 1);
    const uint8_t ch = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    video.Put(VideoMemory::IndexOf(col, row), ch, attr);
  }
}

// The reader's screen with the text from line `first` on.
void DrawPage(VideoMemory& video, size_t first) {
  const auto& lines = ProseLines();
  WriteRow(video, 1, " Pride and Prejudice", 0x70);
  for (int row = 2; row < kRows; ++row) {
    WriteRow(video, row, lines[(first + static_cast<size_t>(row)) % lines.size()], 0x1E);
  }
  WriteRow(video, kRows, " F1 Help  Q Quit", 0x70);
}

// A terminal screen on a pseudo-terminal whose output is counted.
class PtyScreen {
 public:
  PtyScreen() {
    std::setlocale(LC_ALL, "C.UTF-8");
    winsize size = {};
    size.ws_row = kRows;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    out_ = fdopen(slave_, "w");
    in_ = fdopen(dup(slave_), "r");
    TerminalScreen::Options options;
    options.input = in_;
    options.output = out_;
    options.term = "xterm-256color";
    options.depth = reader::ColourDepth::kSixteen;
    options.utf8 = true;
    options.rows = kRows;
    screen_ = std::make_unique<TerminalScreen>(options);
    screen_->TakeOver();
    Drain();
  }
  ~PtyScreen() {
    screen_.reset();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return screen_ != nullptr; }

  // Bytes the terminal received for presenting the video memory.
  size_t Present(const VideoMemory& video) {
    screen_->Present(TerminalScreen::Frame{video, 1, kRows, false, false});
    return Drain();
  }
  void ForceRepaint() { screen_->OnResize(); }

 private:
  // Reads what the terminal received up to a marker written after it (the pseudo-terminal
  // hands bytes over asynchronously), and gives the count before the marker.
  size_t Drain() {
    static constexpr std::string_view kMarker = "\x1b_end-of-present\x1b\\";
    if (write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) {
      return 0;
    }
    std::string received;
    char buffer[65536];
    while (received.size() < kMarker.size() ||
           received.compare(received.size() - kMarker.size(), kMarker.size(), kMarker) != 0) {
      pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0) break;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    return received.size() >= kMarker.size() ? received.size() - kMarker.size() : 0;
  }

  int master_ = -1, slave_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::unique_ptr<TerminalScreen> screen_;
};

PtyScreen& Screen() {
  static PtyScreen screen;
  return screen;
}

void BM_FullRepaint(benchmark::State& state) {
  PtyScreen& screen = Screen();
  if (!screen.ok() || ProseLines().size() < 100) {
    state.SkipWithError("no pseudo-terminal or no novel at READER_CORPUS_DIR");
    return;
  }
  VideoMemory video(kRows);
  size_t first = 0, bytes = 0, presents = 0;
  for (auto _ : state) {
    DrawPage(video, first);
    first += kRows;
    screen.ForceRepaint();
    bytes += screen.Present(video);
    ++presents;
  }
  state.counters["bytes_per_present"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(presents));
}
BENCHMARK(BM_FullRepaint);

void BM_ScrollByOneLine(benchmark::State& state) {
  PtyScreen& screen = Screen();
  if (!screen.ok() || ProseLines().size() < 100) {
    state.SkipWithError("no pseudo-terminal or no novel at READER_CORPUS_DIR");
    return;
  }
  VideoMemory video(kRows);
  size_t first = 0;
  DrawPage(video, first);
  screen.ForceRepaint();
  screen.Present(video);
  size_t bytes = 0, presents = 0;
  for (auto _ : state) {
    DrawPage(video, ++first);
    bytes += screen.Present(video);
    ++presents;
  }
  state.counters["bytes_per_present"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(presents));
}
BENCHMARK(BM_ScrollByOneLine);

}  // namespace

BENCHMARK_MAIN();
