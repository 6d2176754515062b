// Printing and sending a novel-sized volume, against decoding its lines (the work every output
// command does at least) in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "host/headless/headless_host.h"
#include "host/local_file_service.h"
#include "host/printer/device_printer_channel.h"
#include "output/open_printer_channel.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "ui/reader.h"
#include "volume/line_decoder.h"
#include "volume/manuscript_header.h"

namespace {

using namespace reader;

constexpr int kMaxBlocks = 7;

// A plain volume of the novel's lines (cut to 250 characters) in as many blocks as it fills.
const std::vector<uint8_t>& Image() {
  // Built on the first call and shared by every benchmark, so reading the novel is not repeated
  // for each of them.
  static const std::vector<uint8_t> image = [] {
    ManuscriptHeader h;
    h.setShortTitle("Benchmark");
    h.setLeftMargin(4);
    h.setSchemeNumber(0);
    h.setMenuStyle(1);
    // Fewer than 2 entries make SetUpReader draw the first page instead of running the contents
    // menu, for which no keys are typed here.
    h.setMenuEntryCount(0);
    h.setSectionCount(0);
    h.setPhraseCoded(0);
    h.setTitleLineCount(0);
    h.setInfoLineCount(0);
    h.setOutputRights(output_rights::kBoth);
    std::ifstream in(READER_CORPUS_DIR "/pride-and-prejudice.txt", std::ios::binary);
    // The first block is open from the start, so blocks.back() is valid even when the corpus is
    // missing. The image then has one blank block and a line count of 0, which Bench takes as not
    // ready.
    std::vector<std::string> blocks(1);
    std::string line;
    int n = 0;
    while (n < 16800 && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line = line.substr(0, 250);
      // A line and its '\r' stay together in one block: a line of 250 characters needs 251 free
      // bytes, or it starts the next block.
      if (blocks.back().size() + line.size() + 1 > kTextBlockSize) {
        if (static_cast<int>(blocks.size()) == kMaxBlocks) break;
        // n does not count the current line yet, so it is the last line of the block being closed.
        // When the block limit ends the loop instead, the line just read is dropped and n still
        // matches what was stored.
        h.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(n));
        blocks.emplace_back();
      }
      ++n;
      // The index is the line's offset within its own block, so it is taken before the line is
      // appended.
      h.setLineIndex(n, static_cast<uint16_t>(blocks.back().size()));
      blocks.back() += line + '\r';
    }
    h.setLineCount(static_cast<uint16_t>(n));
    // The loop closes a block only when another one follows, so the last block gets its last line
    // here.
    h.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(n));
    h.setBlockCount(static_cast<uint8_t>(blocks.size()));
    std::vector<uint8_t> bytes = h.Record();
    for (std::string& block : blocks) {
      // Padding gives each block the same size, so block k, counted from 0, starts k *
      // kTextBlockSize bytes after the header record.
      block.resize(kTextBlockSize, ' ');
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
  }();
  return image;
}

// Counts the bytes it is given.
class CountingPrinter : public PrinterChannel {
 public:
  bool IsReady() override { return true; }
  bool Write(std::string_view bytes) override {
    count += bytes.size();
    return true;
  }
  void EndRun() override {}
  size_t count = 0;
};

// A reader set up on the headless host with the given printer and files.
struct Bench {
  // Follows the order of ProgramEntry up to SetUpReader, without the timer and the key loop, so
  // that a benchmark can call an output command directly. A null files selects the headless host's
  // own file service.
  Bench(PrinterChannel& printer, FileService* files)
      : host{hh.video(), hh.console(), hh.pc(), printer, files ? *files : hh.files()},
        r(host, Image(), {}) {
    ready = r.volume.header.lineCount() > 0;
    OpenPrinterChannel(r);
    r.screen.InitScreenLayer();
    r.screen.InitConsoleFlags();
    SetUpReader(r);
  }
  // False when the corpus was not found.
  bool Ready(benchmark::State& state) const {
    // SkipWithError does not leave the calling function, so each benchmark has to return when this
    // gives false.
    if (!ready) state.SkipWithError("corpus not found under " READER_CORPUS_DIR);
    return ready;
  }
  // Members are built in this order: host takes its parts from hh, and r is built on host.
  HeadlessHost hh;
  Host host;
  Reader r;
  bool ready = false;
};

void Baseline_DecodeEveryLine(benchmark::State& state) {
  CountingPrinter printer;
  Bench b(printer, nullptr);
  if (!b.Ready(state)) return;
  std::string text;
  size_t bytes = 0;
  for (auto _ : state) {
    for (uint32_t n = 1; n <= b.r.state.lineCount; ++n) {
      DecodeLineText(b.r.volume, b.r.state, static_cast<uint16_t>(n), text, true);
      std::string line = b.r.state.marginPad + text;
      // The sum runs over all iterations, so it is passed on below without multiplying by their
      // number.
      bytes += line.size();
      benchmark::DoNotOptimize(line);
    }
  }
  state.SetLabel(std::to_string(b.r.state.lineCount) + " lines");
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(Baseline_DecodeEveryLine)->Unit(benchmark::kMillisecond);

void PrintWholeVolume(benchmark::State& state, PrinterChannel& printer) {
  Bench b(printer, nullptr);
  if (!b.Ready(state)) return;
  for (auto _ : state) {
    // The keys that answer the prompts are used up by each run, so they are typed again before
    // every call.
    b.hh.Type("EW\rN");  // Epson, whole volume, page length 66, no pause
    PrintText(b.r);
  }
  state.SetLabel(std::to_string(b.r.state.lineCount) + " lines");
}

void Print_ToCountingChannel(benchmark::State& state) {
  CountingPrinter printer;
  PrintWholeVolume(state, printer);
  state.SetBytesProcessed(static_cast<int64_t>(printer.count));
}
BENCHMARK(Print_ToCountingChannel)->Unit(benchmark::kMillisecond);

void Print_ToDevNullDevice(benchmark::State& state) {
  DevicePrinterChannel printer("/dev/null");
  PrintWholeVolume(state, printer);
}
BENCHMARK(Print_ToDevNullDevice)->Unit(benchmark::kMillisecond);

void SendToFile_DevNull(benchmark::State& state) {
  CountingPrinter printer;
  LocalFileService files;
  Bench b(printer, &files);
  if (!b.Ready(state)) return;
  // Set after Bench is built, because SetUpReader clears the name. The Enter typed below accepts
  // it.
  b.r.state.outputFileName = "/dev/null";
  for (auto _ : state) {
    b.hh.Type("W\rY");  // whole volume, the offered name, overwrite: yes
    SendToFile(b.r);
  }
}
BENCHMARK(SendToFile_DevNull)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
