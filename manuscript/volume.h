#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "manuscript/manuscript_header.h"
#include "manuscript/volume_view.h"

namespace reader {

class ScreenLayer;

// The image a build carries: the header record followed by its text blocks of 64512 bytes.
class ManuscriptImage {
 public:
  explicit ManuscriptImage(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::span<const uint8_t> bytes() const { return bytes_; }
  const uint8_t* headerBytes() const { return bytes_.data(); }
  // Text block k (1-based).
  const uint8_t* TextBlock(int k) const {
    return bytes_.data() + header_layout::kSize + static_cast<size_t>(k - 1) * kTextBlockSize;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// The volume as the reader holds it: the static image and the writable in-memory header.
struct Volume {
  explicit Volume(std::span<const uint8_t> imageBytes)
      : image(imageBytes), header(imageBytes.data()) {}
  ManuscriptImage image;
  ManuscriptHeader header;
};

// Makes the text block that holds line n the activeBlock (from blockLastLine); returns n.
uint16_t SelectBlock(const Volume& volume, VolumeView& state, uint16_t n);
// First and last line of the section that holds line L.
uint16_t SectionFirstLine(const Volume& volume, const VolumeView& state, uint16_t line);
uint16_t SectionLastLine(const Volume& volume, const VolumeView& state, uint16_t line);

// The plain text of line n, at most 255 characters: tabs as 8 blanks, phrases expanded, markup
// codes kept or dropped, "~" kept. Empty when n > lineCount. text keeps its capacity.
void DecodeLineText(const Volume& volume, VolumeView& state, uint16_t n, std::string& text,
                    bool keepMarkup);
// Room for one decoded line and the decoder's working margin behind it.
struct LineTextBuffer {
  char bytes[320];
};
// UpperCase of DecodeLineText with markup dropped (a to z become A to Z), made in one pass into
// buffer: the text the search compares. Valid until the buffer is used again.
std::string_view DecodeLineTextUpperCase(const Volume& volume, VolumeView& state, uint16_t n,
                                         LineTextBuffer& buffer);

// Draws line n into all 80 cells of screen row `row` (margin, horizontal scroll, tabs, phrases,
// highlighting); a line beyond lineCount gives 80 blanks in textAttr.
void DrawTextRow(const Volume& volume, VolumeView& state, ScreenLayer& screen, uint16_t n,
                 uint8_t row);

}  // namespace reader
