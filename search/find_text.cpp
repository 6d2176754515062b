#include "search/find_text.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/round_half_away.h"
#include "console/text_utils.h"
#include "manuscript/text_row.h"
#include "manuscript/volume.h"
#include "ui/bottom_row_question.h"
#include "ui/dialogues.h"
#include "ui/key_loop.h"
#include "ui/reader.h"
#include "ui/start_up.h"
#include "ui/text_window.h"

namespace reader {

namespace {

constexpr uint8_t kEsc = 27;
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
    s.rangeFirst = 1;
    s.rangeLast = s.lineCount;
  } else {
    s.rangeFirst = SectionFirstLine(r.volume, s, s.topLine);
    s.rangeLast = SectionLastLine(r.volume, s, s.topLine);
  }
}

// The percentage into the brackets of " Searching (    ) ".
void ShowProgress(Reader& r, uint16_t searchLine) {
  const ReaderState& s = r.state;
  r.screen.WriteAttrString(
      13, s.screenRows, s.promptAttr,
      NumberToText(SearchPercentage(searchLine, s.rangeFirst, s.rangeLast), 3) + "%");
}

// True when a plain Esc was waiting; any other waiting key is dropped.
bool EscPressed(Reader& r) {
  if (!r.host.console.KeyPressed()) return false;
  const uint8_t code = r.input.ReadKeyCode();
  return code == kEsc && !r.state.extendedKey;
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

  r.screen.WriteAttrString(1, s.screenRows, s.promptAttr, " Searching (    ) ");

  const uint32_t start = s.repeatSearch ? s.resumeLine : s.globalSearch ? 1u : s.rangeFirst;
  const uint32_t last = s.rangeLast;
  const std::string_view pattern = s.searchPattern;
  LineTextBuffer text;
  uint32_t hitLine = 0;
  size_t position = 0;
  for (uint32_t line = start; line <= last; ++line) {
    if (line % kProgressInterval == 0 && !(s.repeatSearch && line == start)) {
      if (EscPressed(r)) {
        DrawBars(r);
        RedrawText(r);
        return;
      }
      ShowProgress(r, static_cast<uint16_t>(line));
    }
    if (line == 0) continue;  // a repeat search before any hit
    // The line's plain text upper-cased, decoded and folded in one pass.
    position = FindPattern(pattern,
                           DecodeLineTextUpperCase(r.volume, s, static_cast<uint16_t>(line), text));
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
