// Throughput of PackSeries (bytes of manuscript per second) on Pride and Prejudice three times
// over, some 2.4 MB in three volumes, cut at its chapters and, without them, at empty lines.
// The baseline is PackManuscript on the novel once, one volume.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "packer/pack.h"
#include "packer/series.h"

namespace {

const std::string& Novel() {
  static const std::string text = [] {
    std::ifstream in(std::string(READER_CORPUS_DIR) + "/pride-and-prejudice.txt", std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }();
  return text;
}

// The novel three times, with "@section" before each chapter heading when `sections`.
std::string ThreeTimes(bool sections) {
  std::string out;
  for (int copy = 0; copy < 3; ++copy) {
    std::istringstream in(Novel().substr(copy == 0 ? 0 : 3));  // one byte-order mark only
    for (std::string line; std::getline(in, line);) {
      if (sections && line.rfind("      Chapter ", 0) == 0) out += "@section" + line + "\n";
      out += line + "\n";
    }
  }
  return out;
}

void BM_PackOneVolume(benchmark::State& state) {
  if (Novel().empty()) return state.SkipWithError("corpus not found");
  for (auto _ : state) {
    reader::PackResult result = reader::PackManuscript(Novel(), "novel.txt");
    benchmark::DoNotOptimize(result.image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Novel().size()));
}

void BM_PackSeries(benchmark::State& state) {
  if (Novel().empty()) return state.SkipWithError("corpus not found");
  // Three times 61 chapters: too many sections for one volume with the contents menu on.
  const std::string manuscript =
      state.range(0) != 0 ? "@menu off\n" + ThreeTimes(true) : ThreeTimes(false);
  for (auto _ : state) {
    reader::SeriesResult result = reader::PackSeries(manuscript, "novel.txt");
    if (result.volumes.size() != 3) return state.SkipWithError("not three volumes");
    benchmark::DoNotOptimize(result.volumes.back().image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(manuscript.size()));
}

BENCHMARK(BM_PackOneVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSeries)->ArgName("sections")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
