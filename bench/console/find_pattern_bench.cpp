// FindPattern over every line of a novel (upper-cased, as the find command searches), and the
// matcher that examines the pattern once, against std::string_view::find and memmem on the same
// lines and patterns.
#include <benchmark/benchmark.h>
#include <string.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/pattern_matcher.h"
#include "console/upper_case.h"
#include "tests/console/find_pattern_reference.h"

namespace {

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> result;
    std::ifstream in(READER_CORPUS_DIR "/pride-and-prejudice.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.push_back(reader::UpperCase(line.substr(0, 255)));
    }
    return result;
  }();
  return lines;
}

// A name most lines lack, a frequent word, a long phrase, a pattern that never occurs, a short
// pattern whose bytes are common, and a single byte.
const char* const kPatterns[] = {"DARCY", "THE", "IN VAIN HAVE I STRUGGLED", "ZQXJ", "EE", "J"};

template <typename Find>
void Run(benchmark::State& state, Find find) {
  const auto& lines = Lines();
  if (lines.empty()) {
    state.SkipWithError("corpus not found under " READER_CORPUS_DIR);
    return;
  }
  const std::string_view pattern = kPatterns[state.range(0)];
  size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size();
  for (auto _ : state) {
    size_t hits = 0;
    for (const auto& line : lines) hits += find(pattern, std::string_view(line));
    benchmark::DoNotOptimize(hits);
  }
  state.SetLabel(std::string(pattern));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_FindPattern(benchmark::State& state) {
  Run(state, [](std::string_view p, std::string_view t) {
    return reader::test::FindPattern(p, t) != 0 ? 1u : 0u;
  });
}

// The same search with the pattern examined once for all lines.
void BM_PatternMatcher(benchmark::State& state) {
  const reader::PatternMatcher matcher(kPatterns[state.range(0)]);
  Run(state,
      [&matcher](std::string_view, std::string_view t) { return matcher.Find(t) != 0 ? 1u : 0u; });
}

void BM_StringViewFind(benchmark::State& state) {
  Run(state, [](std::string_view p, std::string_view t) {
    return t.find(p) != std::string_view::npos ? 1u : 0u;
  });
}

void BM_Memmem(benchmark::State& state) {
  Run(state, [](std::string_view p, std::string_view t) {
    return ::memmem(t.data(), t.size(), p.data(), p.size()) != nullptr ? 1u : 0u;
  });
}

constexpr int kPatternCount = static_cast<int>(sizeof kPatterns / sizeof kPatterns[0]);

}  // namespace

BENCHMARK(BM_FindPattern)->DenseRange(0, kPatternCount - 1);
BENCHMARK(BM_PatternMatcher)->DenseRange(0, kPatternCount - 1);
BENCHMARK(BM_StringViewFind)->DenseRange(0, kPatternCount - 1);
BENCHMARK(BM_Memmem)->DenseRange(0, kPatternCount - 1);

BENCHMARK_MAIN();
