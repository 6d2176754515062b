// The whole-volume search of a packed novel for a 10-character phrase that is not in it: the
// find command itself on the headless host (every line decoded, upper-cased and scanned, the
// progress field every 80 lines), the same search line by line, and memmem over the same text
// already decoded and upper-cased in one buffer, in the same run.
#include <benchmark/benchmark.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "bench/manuscript/packed_novel.h"
#include "console/pattern_matcher.h"
#include "console/upper_case.h"
#include "host/headless/headless_host.h"
#include "manuscript/line_decoder.h"
#include "manuscript/volume.h"
#include "search/find_text.h"
#include "ui/reader.h"

namespace {

using namespace reader;

constexpr const char* kAbsent = "XYLOPHONES";  // 10 characters, not in the novel

// The novel's lines decoded and upper-cased, joined by line feeds.
const std::string& DecodedNovel() {
  static const std::string text = [] {
    std::string all;
    const std::vector<uint8_t>& image = bench::PackedNovel();
    if (image.empty()) return all;
    const Volume volume(image);
    ReaderState state;
    state.lineCount = volume.header.lineCount();
    std::string line;
    for (uint16_t n = 1; n <= state.lineCount; ++n) {
      DecodeLineText(volume, state, n, line, false);
      all += UpperCase(line);
      all += '\n';
    }
    return all;
  }();
  return text;
}

bool Ready(benchmark::State& st) {
  if (bench::PackedNovel().empty()) {
    st.SkipWithError("corpus not found under " READER_CORPUS_DIR " or not packed");
    return false;
  }
  if (DecodedNovel().find(kAbsent) != std::string::npos) {
    st.SkipWithError("the pattern occurs in the novel");
    return false;
  }
  return true;
}

void PerLine(benchmark::State& st, size_t lines) {
  st.counters["time_per_line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * DecodedNovel().size()));
}

void BM_FindTextWholeVolume(benchmark::State& st) {
  if (!Ready(st)) return;
  HeadlessHost host;
  Reader r(host.host(), bench::PackedNovel(), {});
  r.screen.InitScreenLayer();
  r.screen.InitConsoleFlags();
  SetUpReader(r);
  ReaderState& s = r.state;
  s.searchText = kAbsent;
  s.searchPattern = kAbsent;
  for (auto _ : st) {
    // A repeat of a global search from line 1: no prompt, the whole range.
    s.repeatSearch = true;
    s.globalSearch = true;
    s.resumeLine = 1;
    s.searchFirst = 1;
    s.searchLast = s.lineCount;
    FindText(r);
  }
  if (s.resumeLine != 1) st.SkipWithError("the search found something");
  PerLine(st, s.lineCount);
}
BENCHMARK(BM_FindTextWholeVolume)->Unit(benchmark::kMicrosecond);

// Line by line: each line decoded upper-cased on its own and scanned with the matcher.
void BM_SearchLineLoop(benchmark::State& st) {
  if (!Ready(st)) return;
  const Volume volume(bench::PackedNovel());
  ReaderState state;
  state.lineCount = volume.header.lineCount();
  LineTextBuffer buffer;
  const PatternMatcher matcher(kAbsent);
  for (auto _ : st) {
    unsigned hits = 0;
    for (uint16_t n = 1; n <= state.lineCount; ++n)
      hits += matcher.Find(UpperCaseLineReader(volume, state).Decode(n, buffer)) != 0;
    benchmark::DoNotOptimize(hits);
  }
  PerLine(st, state.lineCount);
}
BENCHMARK(BM_SearchLineLoop)->Unit(benchmark::kMicrosecond);

// The limit: memmem over the decoded, upper-cased text in one buffer.
void BM_MemmemDecodedText(benchmark::State& st) {
  if (!Ready(st)) return;
  const std::string& text = DecodedNovel();
  const std::string pattern = kAbsent;
  for (auto _ : st) {
    const char* p = pattern.data();
    benchmark::DoNotOptimize(p);
    const void* hit = memmem(text.data(), text.size(), p, pattern.size());
    benchmark::DoNotOptimize(hit);
  }
  PerLine(st, static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
}
BENCHMARK(BM_MemmemDecodedText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
