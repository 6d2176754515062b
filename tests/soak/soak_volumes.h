#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reader::soak {

struct SoakVolume {
  std::string name;
  std::vector<uint8_t> image;
};

// The project's default volume, packed from its manuscript (READER_MANUSCRIPT). Empty image
// when the manuscript is not there.
SoakVolume DefaultVolume();
// Northanger Abbey from the shared corpus with a section per chapter, phrase-coded: a volume of
// several text blocks. Empty image when the corpus is not there.
SoakVolume NorthangerVolume();

}  // namespace reader::soak
