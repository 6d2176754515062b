/*
 * Works out the two bars and their attribute from the header, the top line and the screen size, as
 * a second opinion on what the reader draws. Both bar functions build a row of 80 cells and lay
 * their variable fields over it with Put, so the caller can compare cell by cell.
 */
#include "tests/soak/expected_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reader::soak {

namespace {

// Writes text into a row of 80 cells from column col (1-based), cut at column 80.
void Put(std::string& row, int col, const std::string& text) {
  for (size_t i = 0; i < text.size() && col - 1 + i < row.size(); ++i) {
    row[col - 1 + i] = text[i];
  }
}

}  // namespace

std::string ExpectedTopBar(const ManuscriptHeader& header, uint16_t topLine) {
  std::string row(80, ' ');
  Put(row, 1, header.shortTitle());
  const int entries = header.menuEntryCount();
  Put(row, 65, entries > 0 ? " <I>nfo, <M>enu " : "         <I>nfo ");
  if (entries > 0) {
    int k = entries;
    for (int i = 1; i < entries; ++i) {
      // The current section is the last one begun by topLine. With starts 1, 50 and 90 and topLine
      // 60, entry 3 is the first to start later, so k is 2.
      if (header.sectionStart(i + 1) > topLine) {
        k = i;
        break;
      }
    }
    const std::string field = "\x15-" + header.menuEntry(k);
    const int width = 64 - 23 + 1;
    const int length = static_cast<int>(field.size());
    // Centred in columns 23 to 64, 42 cells: a field of 11 starts at 23 + 15 = 38.
    Put(row, length >= width ? 23 : 23 + (width - length) / 2, field);
  }
  return row;
}

std::string ExpectedBottomBar(const ManuscriptHeader& header, uint16_t topLine, int screenRows) {
  std::string output;
  switch (header.outputRights()) {
    case 1:
      output = "<P>rint, ";
      break;
    case 2:
      output = "<T>o file,";
      break;
    case 3:
      output = "<P>rint, <T>o file,";
      break;
    default:
      break;
  }
  // Padding to 19 keeps the row at 80 cells whichever commands are allowed.
  output.resize(19, ' ');
  std::string row = " L: " + std::string(10, ' ') + "\x18/\x19, " +
                    "PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + output + " <Q>uit ";
  const int lineCount = header.lineCount();
  const int lastVisible = std::min(topLine - 1 + screenRows - 2, lineCount);
  const double percentage = static_cast<double>(lastVisible) / lineCount * 100.0;
  char status[32];
  std::snprintf(status, sizeof status, "%5d%4d%%", lastVisible,
                static_cast<int>(std::round(percentage)));
  Put(row, 4, status);
  return row;
}

uint8_t ExpectedBarAttr(const ManuscriptHeader& header, Adapter adapter) {
  static constexpr uint8_t kBarAttrs[19] = {0x70, 0x80, 0x40, 0x80, 0x1E, 0x4F, 0x80,
                                            0x1F, 0x90, 0x30, 0x90, 0x70, 0x30, 0x70,
                                            0x90, 0x70, 0x40, 0x70, 0x40};
  if (adapter == Adapter::kMonochrome) return kBarAttrs[0];
  // Scheme numbers above 18 share the last entry, which keeps the index inside the table.
  return kBarAttrs[std::min<int>(header.schemeNumber(), 18)];
}

}  // namespace reader::soak
