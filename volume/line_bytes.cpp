/*
 * Builds the tables that give each stored byte its decoded text, screen width and kind.
 * ByteTableFor turns its three flags into one TableOf instance, whose static table is filled on
 * the first call and shared by later ones, so the returned reference stays valid.
 */
#include "volume/line_bytes.h"

#include <algorithm>
#include <cstring>

#include "console/upper_case.h"
#include "volume/phrase_table.h"

namespace reader {

namespace {

ByteEntry Single(uint8_t b, ByteKind kind, uint8_t width) {
  ByteEntry e{};
  e.text[0] = static_cast<char>(b);
  e.textLength = 1;
  e.width = width;
  e.kind = kind;
  return e;
}

ByteTable BuildTable(bool phraseMode, bool keepMarkup, bool upperCase) {
  ByteTable table{};
  for (int code = 0; code < 256; ++code) {
    const auto b = static_cast<uint8_t>(code);
    ByteEntry e = Single(b, ByteKind::kCharacter, 1);
    if (b == kLineEnd) {
      e = Single(b, ByteKind::kEnd, 0);
      e.textLength = 0;
    } else if (b == 9) {
      // The entry knows no screen column, so a tab is eight blanks wherever it stands.
      std::memset(e.text, ' ', sizeof e.text);
      e.textLength = 8;
      e.width = 8;
      e.kind = ByteKind::kTab;
    } else if (IsMarkupCode(b)) {
      e = Single(b, IsHighlightOn(b) ? ByteKind::kHighlightOn : ByteKind::kHighlightOff, 0);
      e.textLength = keepMarkup ? 1 : 0;
    } else if (b == '~') {
      // The mark keeps its one character of decoded text but takes no column, so text length and
      // width differ here.
      e = Single(b, ByteKind::kHidden, 0);
    } else if (phraseMode && IsPhraseCode(b)) {
      const PhraseSlot& slot = kPhraseTable[b - kFirstPhraseCode];
      e = ByteEntry{};
      // A phrase gives at most five characters; the rest of the cleared slot stays zero.
      const uint8_t length = std::min<uint8_t>(slot.length, 5);
      std::memcpy(e.text, slot.chars, length);
      e.textLength = length;
      e.width = length;
      e.kind = ByteKind::kPhrase;
    }
    // This comes after all cases, so phrase text is converted too.
    if (upperCase)
      for (char& c : e.text) c = UpperCaseChar(c);
    table[b] = e;
  }
  return table;
}

template <bool kPhraseMode, bool kKeepMarkup, bool kUpperCase>
const ByteTable& TableOf() {
  static const ByteTable table = BuildTable(kPhraseMode, kKeepMarkup, kUpperCase);
  return table;
}

}  // namespace

const ByteTable& ByteTableFor(bool phraseMode, bool keepMarkup, bool upperCase) {
  return ForTableFlags(phraseMode, keepMarkup, upperCase,
                       []<bool kPhrase, bool kKeep, bool kUpper>() -> const ByteTable& {
                         return TableOf<kPhrase, kKeep, kUpper>();
                       });
}

}  // namespace reader
