/*
 * Applies the run's options to a reader while SetUpReader prepares it. PlaceStartWindow clamps
 * against lineCount and screenRows, so both must be set first, and its result decides whether the
 * contents menu is skipped. The saving step waits on the exit chain and reads topLine and
 * columnOffset only when it runs, so it stores the window as it stands at the end. The start
 * search runs after the first screen is drawn.
 */
#include "app/start_options.h"

#include <algorithm>
#include <string>

#include "app/reading_position.h"
#include "console/upper_case.h"
#include "host/shown_text.h"
#include "search/find_text.h"
#include "ui/reader.h"

namespace reader {

namespace {

// The top line of the last page, as End sets it; 1 for a volume that fits in the window.
uint32_t LastPageTopLine(const ReaderState& s) {
  const int textRows = s.screenRows - 2;
  return s.lineCount > textRows ? s.lineCount - (s.screenRows - 3) : 1u;
}

void SetStartWindow(ReaderState& s, uint32_t line, uint8_t columnOffset) {
  s.topLine = static_cast<uint16_t>(std::clamp<uint32_t>(line, 1, LastPageTopLine(s)));
  s.topIndex = static_cast<uint16_t>(s.topLine - 1);
  s.columnOffset = columnOffset;
}

}  // namespace

bool PlaceStartWindow(Reader& r) {
  ReaderState& s = r.state;
  const ReaderOptions& options = r.options;
  bool pastTheMenu = options.findText.has_value();
  if (!options.positionFile.empty()) {
    if (const std::optional<ReadingPosition> saved = LoadPosition(options.positionFile)) {
      SetStartWindow(s, saved->topLine, saved->columnOffset);
      pastTheMenu = true;
    }
  }
  if (options.startLine != 0) {
    // Only the line is replaced: the sideways offset stays that of the saved position, if one was
    // loaded.
    SetStartWindow(s, options.startLine, s.columnOffset);
    pastTheMenu = true;
  }
  return pastTheMenu;
}

void StartMouse(Reader& r) {
  if (r.options.mouse) r.host.console.backend().TrackMouse();
}

void SavePositionAtEveryEnd(Reader& r) {
  if (r.options.positionFile.empty() && r.options.positionProblem.empty()) return;
  r.host.console.exitChain().PushHead([&r, alive = r.lifetime()] {
    if (alive.expired()) return;  // the run ended by an error that took the Reader with it
    std::string error = r.options.positionProblem;
    const ReadingPosition position{r.state.topLine, r.state.columnOffset};
    // A problem already known skips the save, and its text is what gets reported.
    if (!error.empty() || !SavePosition(r.options.positionFile, position, error)) {
      r.host.console.WriteStderr(r.options.programName + ": cannot save the reading position: " +
                                 ShownFileName(error) + "\n");
    }
  });
}

void RunStartSearch(Reader& r) {
  if (!r.options.findText) return;
  ReaderState& s = r.state;
  s.searchText = *r.options.findText;
  s.searchPattern = UpperCase(s.searchText);
  s.globalSearch = true;
  s.searchFirst = 1;
  s.searchLast = s.lineCount;
  RunSearch(r);
}

}  // namespace reader
