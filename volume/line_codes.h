#pragma once

#include <cstdint>

namespace reader {

// The codes with a meaning of their own in a stored line: the markup codes that stand for the
// manuscript's style tags (each switches a highlight on or off), the tab, the line end and the
// hidden mark. The packer writes them; the decoder, the text row, printing and sending to a file
// read them.
inline constexpr uint8_t kUnderlineOn = 3;   // <u>
inline constexpr uint8_t kUnderlineOff = 4;  // </u>
inline constexpr uint8_t kBoldOff = 5;       // </b>
inline constexpr uint8_t kBoldOn = 6;        // <b>
inline constexpr uint8_t kItalicOn = 16;     // <i>
inline constexpr uint8_t kItalicOff = 17;    // </i>
inline constexpr uint8_t kTabCode = 9;
inline constexpr uint8_t kLineEnd = 13;
inline constexpr char kHiddenMark = '~';  // takes no column and is not printed
// In a phrase-coded volume, a line whose first byte is this is stored as it is, not coded.
inline constexpr uint8_t kLiteralMarker = 1;

// Every markup code, the tab and the line end are below this, so a word of text with no byte
// below it holds none of them (the decoder's fast path relies on it).
inline constexpr uint8_t kControlCodesBelow = 18;
static_assert(kUnderlineOn < kControlCodesBelow && kUnderlineOff < kControlCodesBelow &&
              kBoldOff < kControlCodesBelow && kBoldOn < kControlCodesBelow &&
              kItalicOn < kControlCodesBelow && kItalicOff < kControlCodesBelow &&
              kTabCode < kControlCodesBelow && kLineEnd < kControlCodesBelow);

constexpr bool IsMarkupCode(uint8_t b) {
  return b == kUnderlineOn || b == kUnderlineOff || b == kBoldOff || b == kBoldOn ||
         b == kItalicOn || b == kItalicOff;
}
constexpr bool IsHighlightOn(uint8_t b) {
  return b == kUnderlineOn || b == kBoldOn || b == kItalicOn;
}

}  // namespace reader
