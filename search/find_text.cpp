#include "search/find_text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/number_to_text.h"
#include "console/pattern_matcher.h"
#include "console/round_half_away.h"
#include "console/upper_case.h"
#include "host/key_codes.h"
#include "ui/bottom_row_question.h"
#include "ui/dialogues.h"
#include "ui/reader.h"
#include "ui/screen_layout.h"
#include "ui/text_window.h"
#include "volume/line_character_filter.h"
#include "volume/line_decoder.h"
#include "volume/section_lookup.h"
#include "volume/text_row.h"
#include "volume/volume.h"

namespace reader {

namespace {

constexpr size_t kMaxSearchText = 80;
constexpr uint32_t kProgressInterval = 80;
constexpr int kHitRow = 12;
constexpr int kFailureDelayMs = 1500;

// The scope question; the default letter is the scope in force. Returns false after Esc.
bool AskScope(Reader& r) {
  ReaderState& s = r.state;
  const BottomRowQuestion scope{.text = s.globalSearch ? " <G>lobal or <L>ocal search? G "
                                                       : " <G>lobal or <L>ocal search? L ",
                                .attr = s.promptAttr,
                                .back = 2,
                                .acceptedKeys = "\r\x1bGL",
                                .useTextAttr = true};
  const uint8_t answer = AskBottomRowQuestion(r, scope);
  if (answer == kEsc) {
    s.cancelKey = kEsc;
    return false;
  }
  if (answer == 'G') s.globalSearch = true;
  if (answer == 'L') s.globalSearch = false;
  return true;
}

void SetSearchRange(Reader& r) {
  ReaderState& s = r.state;
  if (s.globalSearch) {
    s.searchFirst = 1;
    s.searchLast = s.lineCount;
  } else {
    s.searchFirst = SectionFirstLine(r.volume, s, s.topLine);
    s.searchLast = SectionLastLine(r.volume, s, s.topLine);
  }
}

// The percentage into the brackets of " Searching (    ) ".
void ShowProgress(Reader& r, uint16_t searchLine) {
  const ReaderState& s = r.state;
  r.screen.WriteAttrString(
      13, s.screenRows, s.promptAttr,
      NumberToText(SearchPercentage(searchLine, s.searchFirst, s.searchLast), 3) + "%");
}

// Rewrites the cells of the hit in findAttr where the row really shows them: the columns come
// from laying the line out as DrawTextRow does, so a hidden mark, a tab, a phrase or a
// sideways scroll before the hit do not shift the marking. Characters of the hit that are not
// on screen (scrolled off or past column 80) are not marked.
void MarkHit(Reader& r, uint16_t line, int hitRow, size_t position, size_t length) {
  ReaderState& s = r.state;
  TextRowCells cells;
  TextColumns columns;
  ComposeTextRow(r.volume, s, line, cells, &columns);
  for (size_t i = position - 1; i < position - 1 + length && i < columns.size(); ++i) {
    const int col = columns[i];
    if (col < 1 || col > 80) continue;
    const char ch = static_cast<char>(r.screen.ReadCharAt(col, hitRow));
    r.screen.WriteAttrString(col, hitRow, s.findAttr, std::string_view(&ch, 1));
  }
}

// The lines from one progress point to the next, decoded and upper-cased into one buffer, each
// text followed by a CR. No decoded text holds a CR, so one pass of the matcher over the buffer
// finds the first line that holds the pattern, at the position the matcher gives in that line,
// and a pattern with a CR is in no line. Lines stored one after another are decoded as runs in
// one pass (UpperCaseLineReader::DecodeRun), which are split into lines only where a hit is;
// in a run, the lines that the filter proves cannot hold the pattern are left empty.
class LineBatch {
 public:
  explicit LineBatch(const LineCharacterFilter& filter) : filter_(filter) {}

  // Decodes the lines first..last, at most kProgressInterval of them, one after another, in
  // runs where allowRuns.
  void Fill(UpperCaseLineReader& lines, const ReaderState& s, uint32_t first, uint32_t last,
            bool allowRuns = true) {
    first_ = first;
    count_ = 0;
    size_ = 0;
    partCount_ = 0;
    allowRuns_ = allowRuns;
    Add(lines, s, first, last);
  }

  // The first line of the batch that holds the pattern and the 1-based position in it, with
  // activeBlock as decoding the lines up to that one leaves it; false when no line holds it.
  bool Find(UpperCaseLineReader& lines, const PatternMatcher& matcher, std::string_view pattern,
            ReaderState& s, uint32_t& line, size_t& position) {
    if (pattern.find('\r') != std::string_view::npos) return false;
    const size_t offset = matcher.Offset(std::string_view(bytes_, size_));
    if (offset == PatternMatcher::npos) return false;
    size_t part = 0;
    while (part + 1 < partCount_ && parts_[part + 1].byteStart <= offset) ++part;
    const Part& p = parts_[part];
    if (p.run) {
      const size_t size =
          (part + 1 < partCount_ ? parts_[part + 1].byteStart : size_) - p.byteStart;
      if (!UpperCaseLineReader::SplitRun(bytes_ + p.byteStart, size, p.lines, starts_ + p.first)) {
        // Not the lines one by one: the batch again without runs (the hit, or none, is found
        // there). activeBlock goes back to where this batch began.
        s.activeBlock = startBlock_;
        Fill(lines, s, first_, first_ + static_cast<uint32_t>(count_) - 1, false);
        return Find(lines, matcher, pattern, s, line, position);
      }
      for (size_t k = p.first; k < p.first + p.lines; ++k)
        starts_[k] = static_cast<uint16_t>(starts_[k] + p.byteStart);
    }
    const size_t k = static_cast<size_t>(
        std::upper_bound(starts_ + p.first, starts_ + p.first + p.lines, offset) - starts_ - 1);
    line = first_ + static_cast<uint32_t>(k);
    position = offset - starts_[k] + 1;
    s.activeBlock = blocks_[k];
    return true;
  }

 private:
  // Lines first..last in one run when they are stored one after another, as they mostly are;
  // otherwise each half on its own, down to single lines decoded on their own.
  void Add(UpperCaseLineReader& lines, const ReaderState& s, uint32_t first, uint32_t last) {
    if (count_ == 0) startBlock_ = s.activeBlock;
    const size_t run =
        allowRuns_ ? lines.DecodeRun(static_cast<uint16_t>(first), static_cast<uint16_t>(last),
                                     bytes_ + size_, sizeof bytes_ - size_, &filter_)
                   : UpperCaseLineReader::kNoRun;
    if (run != UpperCaseLineReader::kNoRun) {
      const auto n = static_cast<size_t>(last - first + 1);
      parts_[partCount_++] = Part{count_, n, size_, true};
      std::fill(blocks_ + count_, blocks_ + count_ + n, s.activeBlock);
      count_ += n;
      size_ += run;
    } else if (first == last || !allowRuns_) {
      for (uint32_t line = first; line <= last; ++line) {
        parts_[partCount_++] = Part{count_, 1, size_, false};
        starts_[count_] = static_cast<uint16_t>(size_);
        size_ += lines.DecodeInto(static_cast<uint16_t>(line), bytes_ + size_);
        bytes_[size_++] = '\r';
        blocks_[count_++] = s.activeBlock;
      }
    } else {
      const uint32_t middle = first + (last - first) / 2;
      Add(lines, s, first, middle);
      Add(lines, s, middle + 1, last);
    }
  }

  struct Part {
    size_t first;  // its first line, counted in the batch from 0
    size_t lines;
    size_t byteStart;
    bool run;  // decoded in one pass and not yet split into lines
  };

  static constexpr size_t kLineRoom = UpperCaseLineReader::kMaxLength + 1;
  // Room for every text and its CR, and for the decoders' working margin behind the last.
  char bytes_[kProgressInterval * kLineRoom + 2 * UpperCaseLineReader::kRoom];
  uint16_t starts_[kProgressInterval];
  uint8_t blocks_[kProgressInterval];
  Part parts_[kProgressInterval];
  const LineCharacterFilter& filter_;
  uint32_t first_ = 0;
  size_t count_ = 0;
  size_t size_ = 0;
  size_t partCount_ = 0;
  bool allowRuns_ = true;
  uint8_t startBlock_ = 0;
};

std::string_view FailureMessage(const ReaderState& s) {
  if (s.repeatSearch)
    return s.globalSearch ? "- Repeat (global) search unsuccessful -"
                          : "- Repeat (local) search unsuccessful -";
  return s.globalSearch ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
}

}  // namespace

uint16_t SearchPercentage(uint16_t searchLine, uint16_t rangeFirst, uint16_t rangeLast) {
  const auto done = static_cast<uint16_t>(searchLine - rangeFirst);
  const auto size = static_cast<uint16_t>(rangeLast - rangeFirst + 1);
  if (size == 0) return 0;
  const double percentage =
      RoundHalfAway(static_cast<double>(done) / static_cast<double>(size) * 100.0);
  return percentage > 999.0 ? 999 : static_cast<uint16_t>(percentage);
}

void FindText(Reader& r) {
  ReaderState& s = r.state;
  s.cancelKey = 0;

  if (!s.repeatSearch) {
    std::string answer = AskText(r, "Text to find: ", s.searchText);
    if (answer.size() > kMaxSearchText) answer.resize(kMaxSearchText);
    s.searchText = answer;
    if (s.cancelKey == kEsc) {
      DrawBars(r);
      return;
    }
    s.searchPattern = UpperCase(s.searchText);
    AskScope(r);
    // The range is set whatever the answer, Esc included.
    SetSearchRange(r);
  }
  if (s.cancelKey == kEsc) {
    DrawBars(r);
    return;
  }
  RunSearch(r);
}

void RunSearch(Reader& r) {
  ReaderState& s = r.state;
  r.screen.WriteAttrString(1, s.screenRows, s.promptAttr, " Searching (    ) ");
  const KeepOnResize progress(r, {.left = 1, .right = 18});

  const uint32_t start = s.repeatSearch ? s.resumeLine : s.globalSearch ? 1u : s.searchFirst;
  const uint32_t last = s.searchLast;
  // The search pattern looked for on each line, with the pattern examined once; the lines
  // between two progress points are searched together.
  const PatternMatcher matcher(s.searchPattern);
  const LineCharacterFilter filter(s.searchPattern, r.volume);
  UpperCaseLineReader lines(r.volume, s);
  LineBatch batch(filter);
  uint32_t hitLine = 0;
  size_t position = 0;
  for (uint32_t line = start; line <= last;) {
    if (line % kProgressInterval == 0 && !(s.repeatSearch && line == start)) {
      if (r.input.EscWaiting()) {
        DrawBars(r);
        RedrawText(r);
        return;
      }
      ShowProgress(r, static_cast<uint16_t>(line));
    }
    if (line == 0) {  // a repeat search before any hit
      ++line;
      continue;
    }
    // Each line's plain text, decoded and upper-cased in one pass, up to the next progress point.
    const uint32_t batchLast =
        std::min(last, line - line % kProgressInterval + kProgressInterval - 1);
    batch.Fill(lines, s, line, batchLast);
    if (batch.Find(lines, matcher, s.searchPattern, s, hitLine, position)) break;
    line = batchLast + 1;
  }

  if (hitLine == 0) {
    ClearBottomRow(r);
    r.screen.WriteCentred(1, 80, s.screenRows, 14, 0, FailureMessage(s));
    r.host.console.Delay(kFailureDelayMs);
    DrawBars(r);
    return;
  }

  s.resumeLine = static_cast<uint16_t>(hitLine + 1);
  int hitRow = kHitRow;
  if (hitLine + 1 <= 11) {
    s.topLine = 1;
    hitRow = static_cast<int>(hitLine) + 1;
  } else {
    s.topLine = static_cast<uint16_t>(hitLine - 10);
  }
  s.topIndex = static_cast<uint16_t>(s.topLine - 1);
  RedrawText(r);
  MarkHit(r, static_cast<uint16_t>(hitLine), hitRow, position, s.searchText.size());
  DrawBars(r);
}

}  // namespace reader
