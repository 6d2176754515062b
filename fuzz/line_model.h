#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "volume/line_codes.h"
#include "volume/phrase_table.h"

namespace reader::fuzz {

// A stored line's meaning, worked out byte by byte from the line byte classes, apart from the
// reader's decoders: the fuzz targets and the decoder's tests compare the decoders with it.

// The plain text of a stored line (without its CR), at most 255 characters.
inline std::string ModelLineText(std::string_view bytes, bool phraseCoded, bool keepMarkup) {
  std::string text;
  const bool literal = phraseCoded && !bytes.empty() && bytes[0] == 1;
  if (literal) bytes.remove_prefix(1);
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b == 9) {
      text += "        ";
    } else if (phraseCoded && !literal && IsPhraseCode(b)) {
      text += kPhraseTable[b - kFirstPhraseCode].text();
    } else if (keepMarkup || !IsMarkupCode(b)) {
      text += c;
    }
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

struct ModelRow {
  std::array<uint8_t, 80> chars{};
  std::array<uint8_t, 80> attrs{};
};

// The 80 cells of a text row for a stored line. A TAB from column 73 on is cut at column 80.
inline ModelRow ModelTextRow(std::string_view bytes, bool phraseCoded, int leftMargin,
                             int columnOffset, uint8_t textAttr, uint8_t highlightAttr) {
  ModelRow row;
  row.chars.fill(' ');
  row.attrs.fill(textAttr);
  const bool literal = phraseCoded && !bytes.empty() && bytes[0] == 1;
  if (literal) bytes.remove_prefix(1);
  const auto phrase = [&](uint8_t b) { return phraseCoded && !literal && IsPhraseCode(b); };
  const auto width = [&](uint8_t b) -> int {
    if (b == 9) return 8;
    if (phrase(b)) return kPhraseTable[b - kFirstPhraseCode].length;
    if (IsMarkupCode(b) || b == 126) return 0;
    return 1;
  };
  size_t p = 0;
  int col = leftMargin + 1;
  if (columnOffset > 0) {
    int w = leftMargin;
    while (p < bytes.size() && w <= columnOffset) w += width(static_cast<uint8_t>(bytes[p++]));
    if (p == bytes.size()) return row;  // the whole line lies left of the window
    col = w - columnOffset + 1;
  }
  uint8_t run = textAttr;
  const auto put = [&](int c, uint8_t ch) {
    row.chars[c - 1] = ch;
    row.attrs[c - 1] = run;
  };
  for (; p < bytes.size(); ++p) {
    const auto b = static_cast<uint8_t>(bytes[p]);
    if (IsMarkupCode(b)) {
      run = IsHighlightOn(b) ? highlightAttr : textAttr;
    } else if (b == 9) {
      const int end = col < 73 ? col + 8 : 81;
      for (; col < end && col <= 80; ++col) put(col, ' ');
      col = std::max(col, end);
    } else if (phrase(b)) {
      const std::string_view text = kPhraseTable[b - kFirstPhraseCode].text();
      // Cut at column 80; a phrase cut there ends the row.
      for (char c : text) {
        if (col > 80) break;
        put(col++, static_cast<uint8_t>(c));
      }
    } else if (b == 126) {
    } else if (col <= 80) {
      put(col++, b);
    }
  }
  for (; col <= 80; ++col) put(col, ' ');
  return row;
}

}  // namespace reader::fuzz
