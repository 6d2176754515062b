#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packer/pack.h"

namespace reader::bench {

// Pride and Prejudice packed as a volume build packs it (phrase-coded); empty when the corpus
// is missing or the packer refuses it.
inline const std::vector<uint8_t>& PackedNovel() {
  static const std::vector<uint8_t> image = [] {
    std::ifstream in(READER_CORPUS_DIR "/pride-and-prejudice.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) return std::vector<uint8_t>{};
    PackResult packed = PackManuscript(text, "pride-and-prejudice.txt");
    return packed.ok() ? packed.image : std::vector<uint8_t>{};
  }();
  return image;
}

}  // namespace reader::bench
