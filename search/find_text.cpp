#include "search/find_text.h"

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
  // The search pattern looked for in each line's plain text, decoded and upper-cased in one
  // pass; the pattern is examined once.
  const PatternMatcher matcher(s.searchPattern);
  UpperCaseLineReader lines(r.volume, s);
  LineTextBuffer text;
  uint32_t hitLine = 0;
  size_t position = 0;
  for (uint32_t line = start; line <= last; ++line) {
    if (line % kProgressInterval == 0 && !(s.repeatSearch && line == start)) {
      if (r.input.EscWaiting()) {
        DrawBars(r);
        RedrawText(r);
        return;
      }
      ShowProgress(r, static_cast<uint16_t>(line));
    }
    if (line == 0) continue;  // a repeat search before any hit
    position = matcher.Find(lines.Decode(static_cast<uint16_t>(line), text));
    if (position > 0) {
      hitLine = line;
      break;
    }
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
