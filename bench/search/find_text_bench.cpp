// The whole-volume search of a packed novel for phrases that are not in it: the find command
// itself on the headless host (every line decoded, upper-cased and scanned, the progress field
// every 80 lines), the same search line by line, and memmem over the same text already decoded
// and upper-cased in one buffer, in the same run. The phrases begin with a rare letter and with
// common ones; at the end the find command's time is printed as a ratio to memmem's.
#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/start_up.h"
#include "bench/volume/packed_novel.h"
#include "console/pattern_matcher.h"
#include "console/upper_case.h"
#include "host/headless/headless_host.h"
#include "search/find_text.h"
#include "ui/reader.h"
#include "volume/line_decoder.h"
#include "volume/volume.h"

namespace {

using namespace reader;

// Not in the novel.
constexpr const char* kAbsent[] = {"XYLOPHONES", "ELIZABETH BENNETT", "THE THE ", "WHICH WOULD BE",
                                   "EEEE"};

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

const char* Pattern(const benchmark::State& st) {
  return kAbsent[st.range(0)];
}

bool Ready(benchmark::State& st) {
  if (bench::PackedNovel().empty()) {
    st.SkipWithError("corpus not found under " READER_CORPUS_DIR " or not packed");
    return false;
  }
  if (DecodedNovel().find(Pattern(st)) != std::string::npos) {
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
  s.searchText = Pattern(st);
  s.searchPattern = Pattern(st);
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
BENCHMARK(BM_FindTextWholeVolume)
    ->DenseRange(0, std::size(kAbsent) - 1)
    ->Unit(benchmark::kMicrosecond);

// Line by line: each line decoded upper-cased on its own and scanned with the matcher.
void BM_SearchLineLoop(benchmark::State& st) {
  if (!Ready(st)) return;
  const Volume volume(bench::PackedNovel());
  ReaderState state;
  state.lineCount = volume.header.lineCount();
  LineTextBuffer buffer;
  const PatternMatcher matcher(Pattern(st));
  for (auto _ : st) {
    unsigned hits = 0;
    for (uint16_t n = 1; n <= state.lineCount; ++n)
      hits += matcher.Find(UpperCaseLineReader(volume, state).Decode(n, buffer)) != 0;
    benchmark::DoNotOptimize(hits);
  }
  PerLine(st, state.lineCount);
}
BENCHMARK(BM_SearchLineLoop)->DenseRange(0, std::size(kAbsent) - 1)->Unit(benchmark::kMicrosecond);

// The limit: memmem over the decoded, upper-cased text in one buffer.
void BM_MemmemDecodedText(benchmark::State& st) {
  if (!Ready(st)) return;
  const std::string& text = DecodedNovel();
  const std::string pattern = Pattern(st);
  for (auto _ : st) {
    const char* p = pattern.data();
    benchmark::DoNotOptimize(p);
    const void* hit = memmem(text.data(), text.size(), p, pattern.size());
    benchmark::DoNotOptimize(hit);
  }
  PerLine(st, static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
}
BENCHMARK(BM_MemmemDecodedText)
    ->DenseRange(0, std::size(kAbsent) - 1)
    ->Unit(benchmark::kMicrosecond);

// The console report, and each phrase's find time against memmem's once every run is done, from
// the fastest of each benchmark's repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      // The fastest repetition: what other work on the machine adds only ever slows a run.
      double& best = times_[name.substr(slash + 1)][name.substr(0, slash)];
      const double time = run.GetAdjustedRealTime();
      if (best <= 0 || time < best) best = time;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nwhole-volume search miss against memmem (time ratio)\n");
    for (auto& [index, times] : times_) {
      const double memmem = times["BM_MemmemDecodedText"];
      if (memmem <= 0) continue;
      std::printf("  %-20s find %6.2f   line by line %6.2f\n", kAbsent[std::stoul(index)],
                  times["BM_FindTextWholeVolume"] / memmem, times["BM_SearchLineLoop"] / memmem);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Five repetitions in random order unless the command line says otherwise: single runs of
  // the fast memmem baseline move the ratios by a third on a busy machine, and interleaving puts
  // the find command and memmem under the same conditions.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  const auto given = [&args](std::string_view flag) {
    return std::any_of(args.begin(), args.end(),
                       [flag](const char* a) { return std::string_view(a).starts_with(flag); });
  };
  if (!given("--benchmark_repetitions")) args.insert(args.begin() + 1, repetitions.data());
  if (!given("--benchmark_enable_random_interleaving"))
    args.insert(args.begin() + 1, interleaving.data());
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
