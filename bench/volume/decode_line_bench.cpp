// DecodeLineText over every line of a packed novel: time per line and decoded bytes per second,
// against copying the same texts already decoded, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/volume/packed_novel.h"
#include "volume/line_decoder.h"
#include "volume/volume.h"

namespace {

using namespace reader;

struct Novel {
  Volume volume;
  VolumeView state;
  size_t decodedBytes = 0;
  explicit Novel(const std::vector<uint8_t>& image) : volume(image) {
    state.lineCount = volume.header.lineCount();
  }
};

bool Ready(benchmark::State& st) {
  if (bench::PackedNovel().empty()) {
    st.SkipWithError("corpus not found under " READER_CORPUS_DIR " or not packed");
    return false;
  }
  return true;
}

void Report(benchmark::State& st, size_t lines, size_t bytes) {
  st.counters["time_per_line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes));
  st.SetLabel(std::to_string(lines) + " lines");
}

void BM_DecodeLineText(benchmark::State& st) {
  if (!Ready(st)) return;
  Novel novel(bench::PackedNovel());
  const bool keepMarkup = st.range(0) != 0;
  std::string text;
  size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (uint16_t n = 1; n <= novel.state.lineCount; ++n) {
      DecodeLineText(novel.volume, novel.state, n, text, keepMarkup);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  Report(st, novel.state.lineCount, bytes);
}
BENCHMARK(BM_DecodeLineText)->ArgName("keepMarkup")->Arg(0)->Arg(1);

// The upper-cased texts, each line on its own: a new reader for every line, so each is looked up
// through the header.
void BM_UpperCaseLineOnItsOwn(benchmark::State& st) {
  if (!Ready(st)) return;
  Novel novel(bench::PackedNovel());
  LineTextBuffer buffer;
  size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (uint16_t n = 1; n <= novel.state.lineCount; ++n) {
      const std::string_view text =
          UpperCaseLineReader(novel.volume, novel.state).Decode(n, buffer);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  Report(st, novel.state.lineCount, bytes);
}
BENCHMARK(BM_UpperCaseLineOnItsOwn);

// The same texts through the reader the search uses for lines in order.
void BM_UpperCaseLineReader(benchmark::State& st) {
  if (!Ready(st)) return;
  Novel novel(bench::PackedNovel());
  UpperCaseLineReader reader(novel.volume, novel.state);
  LineTextBuffer buffer;
  size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (uint16_t n = 1; n <= novel.state.lineCount; ++n) {
      const std::string_view text = reader.Decode(n, buffer);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  Report(st, novel.state.lineCount, bytes);
}
BENCHMARK(BM_UpperCaseLineReader);

// Baseline: the decoded texts copied from memory into the same string, line by line.
void BM_CopyDecodedLines(benchmark::State& st) {
  if (!Ready(st)) return;
  Novel novel(bench::PackedNovel());
  std::vector<std::string> lines;
  std::string text;
  for (uint16_t n = 1; n <= novel.state.lineCount; ++n) {
    DecodeLineText(novel.volume, novel.state, n, text, false);
    lines.push_back(text);
  }
  size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (const std::string& line : lines) {
      text.assign(line);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  Report(st, lines.size(), bytes);
}
BENCHMARK(BM_CopyDecodedLines);

}  // namespace

BENCHMARK_MAIN();
