#include "packer/line_wrap.h"

#include "volume/line_codes.h"
#include "volume/phrase_table.h"

namespace reader {

namespace {

int ByteColumns(char ch) {
  auto b = static_cast<uint8_t>(ch);
  if (b == 9) return 8;
  if (IsMarkupCode(b) || ch == kHiddenMark) return 0;
  return 1;
}

// Characters a byte is in the line's decoded text: a TAB 8, every other byte (markup codes and
// the hidden mark included) 1.
int ByteLength(char ch) {
  return ch == 9 ? 8 : 1;
}

// The three highlight pairs: on code, off code.
constexpr char kPairs[3][2] = {
    {kBoldOn, kBoldOff}, {kItalicOn, kItalicOff}, {kUnderlineOn, kUnderlineOff}};

struct SpanState {
  bool open[3] = {false, false, false};
  void Apply(char ch) {
    for (int k = 0; k < 3; ++k) {
      if (ch == kPairs[k][0]) open[k] = true;
      if (ch == kPairs[k][1]) open[k] = false;
    }
  }
  std::string Openers() const {
    std::string s;
    for (int k = 0; k < 3; ++k)
      if (open[k]) s.push_back(kPairs[k][0]);
    return s;
  }
  int OpenCount() const { return open[0] + open[1] + open[2]; }
  // The codes that turn this state into `to`: closers, then openers.
  std::string ChangesTo(const SpanState& to) const {
    std::string s;
    for (int k = 2; k >= 0; --k)
      if (open[k] && !to.open[k]) s.push_back(kPairs[k][1]);
    for (int k = 0; k < 3; ++k)
      if (!open[k] && to.open[k]) s.push_back(kPairs[k][0]);
    return s;
  }
  std::string Closers() const {
    std::string s;
    for (int k = 2; k >= 0; --k)
      if (open[k]) s.push_back(kPairs[k][1]);
    return s;
  }
};

// Where a line may break: a run of blanks, with the markup codes that touch it on either side
// and the hidden marks after it (a hidden mark before the blanks stays with its word). Every
// byte of a gap is dropped at a break.
struct Gap {
  size_t start;
  size_t end;
};

std::vector<Gap> GapsOf(std::string_view line) {
  std::vector<Gap> gaps;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != ' ') {
      ++i;
      continue;
    }
    size_t start = i;
    const size_t floor = gaps.empty() ? 0 : gaps.back().end;
    while (start > floor && IsMarkupCode(static_cast<uint8_t>(line[start - 1]))) --start;
    size_t end = i;
    while (end < line.size() && (line[end] == ' ' || ByteColumns(line[end]) == 0)) ++end;
    gaps.push_back({start, end});
    i = end;
  }
  return gaps;
}

}  // namespace

int LineColumns(std::string_view line) {
  int columns = 0;
  for (char ch : line) columns += ByteColumns(ch);
  return columns;
}

int LineLength(std::string_view line) {
  int length = 0;
  for (char ch : line) length += ByteLength(ch);
  return length;
}

std::vector<std::string> WrapLine(std::string_view line, int width, int maxLength) {
  if (LineColumns(line) <= width && LineLength(line) <= maxLength) return {std::string(line)};
  const std::vector<Gap> gaps = GapsOf(line);
  size_t firstGap = 0;  // the first gap that does not end before the piece
  std::vector<std::string> out;
  SpanState state;
  std::string carried;  // hidden marks met in the blanks of the last break
  size_t pos = 0;
  const size_t n = line.size();
  while (pos < n) {
    // The longest run from pos that fits, in width columns, and in maxLength characters
    // together with the codes that open the line and those that close it.
    int columns = 0;
    SpanState run = state;
    int length = static_cast<int>(state.Openers().size() + carried.size());
    size_t end = pos;
    while (end < n && columns + ByteColumns(line[end]) <= width) {
      SpanState after = run;
      after.Apply(line[end]);
      if (end > pos && length + ByteLength(line[end]) + after.OpenCount() > maxLength) break;
      columns += ByteColumns(line[end]);
      length += ByteLength(line[end]);
      run = after;
      ++end;
    }
    // Break at the gap the run ends in, else at the last gap inside it (a break needs text
    // before its gap); with none, the word is cut where the run ends.
    size_t cut = end;
    size_t next = end;
    if (end < n) {
      while (firstGap < gaps.size() && gaps[firstGap].end <= pos) ++firstGap;
      const Gap* chosen = nullptr;
      for (size_t k = firstGap; k < gaps.size() && gaps[k].start <= end; ++k) {
        if (gaps[k].start > pos && (gaps[k].start < end || end < gaps[k].end)) chosen = &gaps[k];
      }
      if (chosen) {
        cut = chosen->start;
        next = chosen->end;
      }
    }
    std::string piece = state.Openers() + carried;
    carried.clear();
    for (size_t i = pos; i < cut; ++i) {
      piece.push_back(line[i]);
      state.Apply(line[i]);
    }
    // The markup codes in the dropped gap count only for the state they leave; its hidden
    // marks are kept, at the start of the next line.
    SpanState gap = state;
    for (size_t i = cut; i < next; ++i) {
      if (line[i] == kHiddenMark) carried.push_back(line[i]);
      gap.Apply(line[i]);
    }
    if (next < n) {
      piece += state.Closers();
    } else {
      piece += state.ChangesTo(gap) + carried;
      carried.clear();
    }
    state = gap;
    out.push_back(std::move(piece));
    pos = next;
  }
  return out;
}

}  // namespace reader
