/*
 * Brings the header's menu entries to one common length in two passes. The first trims and
 * measures them, so that blanks already at their ends do not count towards the width; the second
 * pads them to that width. Both write the entries back into the header.
 */
#include "ui/menu_entries.h"

#include <algorithm>

#include "ui/reader.h"

namespace reader {

void TrimTrailingBlanks(std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

uint8_t WidestMenuEntry(Reader& r) {
  ManuscriptHeader& header = r.volume.header;
  size_t widest = 0;
  for (int k = 1; k <= header.menuEntryCount(); ++k) {
    std::string entry = header.menuEntry(k);
    TrimTrailingBlanks(entry);
    header.setMenuEntry(k, entry);
    widest = std::max(widest, entry.size());
  }
  return static_cast<uint8_t>(widest);
}

void PadMenuEntries(Reader& r) {
  r.state.menuWidth = WidestMenuEntry(r);
  ManuscriptHeader& header = r.volume.header;
  for (int k = 1; k <= header.menuEntryCount(); ++k) {
    std::string entry = header.menuEntry(k);
    // The larger of the two lengths is taken, so this step can only add blanks; the next one
    // applies the capacity limit.
    entry.resize(std::max<size_t>(entry.size(), r.state.menuWidth), ' ');
    entry.resize(std::min<size_t>(entry.size(), header_layout::kMenuEntryCapacity));
    header.setMenuEntry(k, entry);
  }
}

}  // namespace reader
