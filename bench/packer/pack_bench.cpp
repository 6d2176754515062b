// Throughput of PackManuscript on Pride and Prejudice (bytes of manuscript per second). The
// plain run (@phrases off) is the baseline: the same reading, mapping and block filling
// without the phrase coding. Unpacked, the whole novel needs more than 7 blocks, so the
// baseline and its phrase-coded pair run on the first 8000 lines. PackSeries runs on the novel
// three times over (some 2.4 MB, three volumes), cut at its chapters and, without them, at empty
// lines; the whole novel packed once is its baseline. BM_PackMarksOnOneLetter packs one line of
// a letter with N combining acute accents after it; its baseline, BM_PackMarksOnEveryLetter,
// the same number of accents each on a letter of its own: the ratio of the two stays flat when
// the marks on one letter cost no more than the letters they could have gone on.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "packer/pack.h"
#include "packer/phrase_coder.h"
#include "packer/series.h"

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

// A line of `count` combining acute accents (U+0301): all after one "e", or each after an "e"
// of its own, 100 letters a line.
std::string AccentText(int64_t count, bool oneLetter) {
  std::string text = "@phrases off\ne";
  for (int64_t k = 1; k <= count; ++k) {
    text += "\xCC\x81";
    if (!oneLetter && k < count) text += k % 100 == 0 ? "\ne" : "e";
  }
  return text + "\n";
}

void PackAccents(benchmark::State& state, bool oneLetter) {
  const std::string manuscript = AccentText(state.range(0), oneLetter);
  for (auto _ : state) {
    reader::PackResult result = reader::PackManuscript(manuscript, "accents.txt");
    if (!result.ok()) return state.SkipWithError(result.errors.front().c_str());
    benchmark::DoNotOptimize(result.image.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_PackMarksOnEveryLetter(benchmark::State& state) {
  PackAccents(state, false);
}
void BM_PackMarksOnOneLetter(benchmark::State& state) {
  PackAccents(state, true);
}

BENCHMARK(BM_PackPartPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackWholeNovel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhraseCodeLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackMarksOnEveryLetter)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackMarksOnOneLetter)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSeries)->ArgName("sections")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
