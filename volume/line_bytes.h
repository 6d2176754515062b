#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "volume/line_codes.h"
#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {

// What one stored byte of a line is, for drawing and for decoding.
enum class ByteKind : uint8_t {
  kCharacter,
  kEnd,
  kTab,
  kHighlightOn,
  kHighlightOff,
  kHidden,
  kPhrase
};

// One entry per byte value. `text` holds what the byte becomes in decoded text, padded to 8
// bytes so a decoder can copy the whole slot and advance by `textLength`.
struct alignas(16) ByteEntry {
  char text[8];
  uint8_t textLength;  // characters in decoded text (markup: 1 kept, 0 dropped)
  uint8_t width;       // screen columns (markup and the hidden mark take none)
  ByteKind kind;
};

using ByteTable = std::array<ByteEntry, 256>;

// The table for a line that is phrase-coded (a phrase-coded volume, not a literal line) or not,
// with the highlight codes kept in the text or dropped, and the text upper-cased (a to z only)
// or not. Each is built from kPhraseTable when it is first asked for.
const ByteTable& ByteTableFor(bool phraseMode, bool keepMarkup, bool upperCase = false);

// make.template operator()<phraseMode, keepMarkup, upperCase>() with the three flags as
// constants: for tables made one per combination, each when it is first asked for.
template <typename Make>
decltype(auto) ForTableFlags(bool phraseMode, bool keepMarkup, bool upperCase, Make make) {
  const auto withPhrase = [&]<bool kPhrase>() -> decltype(auto) {
    if (keepMarkup) {
      return upperCase ? make.template operator()<kPhrase, true, true>()
                       : make.template operator()<kPhrase, true, false>();
    }
    return upperCase ? make.template operator()<kPhrase, false, true>()
                     : make.template operator()<kPhrase, false, false>();
  };
  return phraseMode ? withPhrase.template operator()<true>()
                    : withPhrase.template operator()<false>();
}

inline constexpr size_t kMaxLineText = 255;

// The stored bytes of one line: from its first byte (the literal marker skipped) to the end of
// its text block, or of the image when that ends first. The line ends at the first CR.
struct StoredLine {
  const uint8_t* begin;
  const uint8_t* end;
  bool phraseMode;  // phrase codes stand for table entries in this line
};

// Text blocks the image really holds (a shorter last block counts); 1 to 7.
inline int BlocksInImage(const ManuscriptImage& image) {
  const size_t size = image.bytes().size();
  if (size <= header_layout::kSize + kTextBlockSize) return 1;
  const size_t blocks = (size - header_layout::kSize + kTextBlockSize - 1) / kTextBlockSize;
  return blocks > header_layout::kMaxBlocks ? header_layout::kMaxBlocks : static_cast<int>(blocks);
}

// The block of line n: the first used block whose last line is n or later; a line beyond every
// used block goes to the last used one. The used words of blockLastLine end at the first 0. A
// block the image does not hold is never chosen, so a one-block image reads everything from
// block 1 whatever its blockLastLine words say. `active` (the block chosen last) is tried first,
// since lines are mostly read in order.
inline int BlockOfLine(const Volume& volume, int active, uint16_t n) {
  const ManuscriptHeader& h = volume.header;
  const auto lastOf = [&h](int k) { return h.Word(header_layout::kBlockLastLine + 2 * (k - 1)); };
  const int available = BlocksInImage(volume.image);
  if (active >= 1 && active <= available) {
    const uint16_t last = lastOf(active);
    const uint16_t before = active == 1 ? 0 : lastOf(active - 1);
    if (n <= last && n > before && (active == 1 || before != 0)) return active;
  }
  int block = 1;
  for (int k = 1; k <= available; ++k) {
    const uint16_t last = lastOf(k);
    if (last == 0) break;
    block = k;
    if (n <= last) break;
  }
  return block;
}

// The bytes of text block k (1-based) as the image holds them: to the end of the block, or of
// the image when that ends first.
struct BlockBytes {
  const uint8_t* begin;
  const uint8_t* end;
};
inline BlockBytes BlockBytesOf(const ManuscriptImage& image, int k) {
  const uint8_t* const imageEnd = image.bytes().data() + image.bytes().size();
  const uint8_t* const start = image.TextBlock(k);
  const uint8_t* const end =
      imageEnd - start < static_cast<ptrdiff_t>(kTextBlockSize) ? imageEnd : start + kTextBlockSize;
  return {start, end};
}

// Line n's bytes in its block, from its offset in the line index; a phrase-coded volume's
// literal line has its marker skipped.
inline StoredLine LineInBlock(const ManuscriptHeader& header, BlockBytes block, bool phraseCoded,
                              uint16_t n) {
  const uint16_t offset = header.Word(header_layout::kLineIndex + 2 * (n - 1));
  const uint8_t* p = block.end - block.begin < offset ? block.end : block.begin + offset;
  const bool literal = phraseCoded && p < block.end && *p == kLiteralMarker;
  if (literal) ++p;
  return StoredLine{p, block.end, phraseCoded && !literal};
}

// Selects the block of line n (1..lineCount) and locates the line's bytes.
inline StoredLine LocateLine(const Volume& volume, VolumeView& state, uint16_t n) {
  const int block = BlockOfLine(volume, state.activeBlock, n);
  state.activeBlock = static_cast<uint8_t>(block);
  return LineInBlock(volume.header, BlockBytesOf(volume.image, block),
                     volume.header.phraseCoded() != 0, n);
}

}  // namespace reader
