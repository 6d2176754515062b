#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "volume/manuscript_header.h"

namespace reader {

// The image a build carries: the header record followed by its text blocks of 64512 bytes.
class ManuscriptImage {
 public:
  explicit ManuscriptImage(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::span<const uint8_t> bytes() const { return bytes_; }
  // Text block k (1-based).
  const uint8_t* TextBlock(int k) const {
    return bytes_.data() + header_layout::kSize + static_cast<size_t>(k - 1) * kTextBlockSize;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// The volume as the reader holds it: the static image and the writable header, which reads the
// image's tables in place.
struct Volume {
  explicit Volume(std::span<const uint8_t> imageBytes)
      : image(imageBytes), header(ManuscriptHeader::InPlace(imageBytes.data())) {}
  ManuscriptImage image;
  ManuscriptHeader header;
};

}  // namespace reader
