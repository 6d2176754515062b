#include "packer/line_wrap.h"

#include "manuscript/line_codes.h"
#include "manuscript/phrase_table.h"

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
  std::vector<std::string> out;
  SpanState state;
  std::string carried;  // hidden marks met in the blanks of the last break
  size_t pos = 0;
  const size_t n = line.size();
  while (pos < n) {
    // The longest run from pos that fits, and the last blank inside it. It fits in width
    // columns, and in maxLength characters together with the codes that open the line and
    // those that close it.
    int columns = 0;
    SpanState run = state;
    int length = static_cast<int>(state.Openers().size() + carried.size());
    size_t end = pos;
    size_t lastBlank = std::string_view::npos;
    while (end < n && columns + ByteColumns(line[end]) <= width) {
      SpanState after = run;
      after.Apply(line[end]);
      if (end > pos && length + ByteLength(line[end]) + after.OpenCount() > maxLength) break;
      if (line[end] == ' ') lastBlank = end;
      columns += ByteColumns(line[end]);
      length += ByteLength(line[end]);
      run = after;
      ++end;
    }
    size_t cut = end;
    size_t next = end;
    if (end < n) {
      size_t breakAt = line[end] == ' ' ? end : lastBlank;
      if (breakAt != std::string_view::npos) {
        size_t runStart = breakAt;
        while (runStart > pos && line[runStart - 1] == ' ') --runStart;
        if (runStart > pos) {  // a break needs text before its blanks
          cut = runStart;
          next = cut;
          while (next < n && (line[next] == ' ' || ByteColumns(line[next]) == 0)) ++next;
        }
      }
    }
    std::string piece = state.Openers() + carried;
    carried.clear();
    for (size_t i = pos; i < cut; ++i) {
      piece.push_back(line[i]);
      state.Apply(line[i]);
    }
    // The markup codes among the dropped blanks count only for the state they leave; the
    // hidden marks among them are kept.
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
