#include "packer/line_wrap.h"

#include "manuscript/phrase_table.h"

namespace reader {

namespace {

constexpr char kHiddenMark = '~';

int ByteColumns(char ch) {
  auto b = static_cast<uint8_t>(ch);
  if (b == 9) return 8;
  if (IsMarkupCode(b) || ch == kHiddenMark) return 0;
  return 1;
}

// The three highlight pairs: on code, off code.
constexpr char kPairs[3][2] = {{6, 5}, {16, 17}, {3, 4}};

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

std::vector<std::string> WrapLine(std::string_view line, int width) {
  if (LineColumns(line) <= width) return {std::string(line)};
  std::vector<std::string> out;
  SpanState state;
  std::string carried;  // zero-width codes met in the blanks of the last break
  size_t pos = 0;
  const size_t n = line.size();
  while (pos < n) {
    // The longest run from pos that fits, and the last blank inside it.
    int columns = 0;
    size_t end = pos;
    size_t lastBlank = std::string_view::npos;
    while (end < n && columns + ByteColumns(line[end]) <= width) {
      if (line[end] == ' ') lastBlank = end;
      columns += ByteColumns(line[end]);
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
    for (char ch : carried) state.Apply(ch);
    carried.clear();
    for (size_t i = pos; i < cut; ++i) {
      piece.push_back(line[i]);
      state.Apply(line[i]);
    }
    for (size_t i = cut; i < next; ++i)
      if (line[i] != ' ') carried.push_back(line[i]);
    if (next < n) {
      piece += state.Closers();
    } else {
      piece += carried;
      carried.clear();
    }
    out.push_back(std::move(piece));
    pos = next;
  }
  return out;
}

}  // namespace reader
