// Throughput of PackManuscript on Pride and Prejudice (bytes of manuscript per second). The
// plain run (@phrases off) is the baseline: the same reading, mapping and block filling
// without the phrase coding. Unpacked, the whole novel needs more than 7 blocks, so the
// baseline and its phrase-coded pair run on the first 8000 lines.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "packer/pack.h"

namespace {

const std::string& Novel() {
  static const std::string text = [] {
    std::ifstream in(std::string(READER_CORPUS_DIR) + "/pride-and-prejudice.txt", std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }();
  return text;
}

void Pack(benchmark::State& state, const std::string& manuscript) {
  if (Novel().empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  for (auto _ : state) {
    reader::PackResult result = reader::PackManuscript(manuscript, "pride-and-prejudice.txt");
    benchmark::DoNotOptimize(result.image.data());
    if (!result.ok()) state.SkipWithError(result.errors.front().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(manuscript.size()));
}

std::string FirstLines(size_t count) {
  size_t end = 0;
  for (size_t n = 0; n < count && end != std::string::npos; ++n) end = Novel().find('\n', end + 1);
  return Novel().substr(0, end);
}

void BM_PackWholeNovel(benchmark::State& state) {
  Pack(state, Novel());
}
void BM_PackPart(benchmark::State& state) {
  Pack(state, FirstLines(8000));
}
void BM_PackPartPlain(benchmark::State& state) {
  Pack(state, "@phrases off\n" + FirstLines(8000));
}

// The phrase coder alone over the novel's lines.
void BM_PhraseCodeLines(benchmark::State& state) {
  reader::PackResult packed = reader::PackManuscript(Novel(), "p.txt");
  int64_t bytes = 0;
  for (const std::string& line : packed.lines) bytes += static_cast<int64_t>(line.size()) + 1;
  for (auto _ : state)
    for (const std::string& line : packed.lines)
      benchmark::DoNotOptimize(reader::PhraseCodeLine(line).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

BENCHMARK(BM_PackPartPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackWholeNovel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhraseCodeLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
