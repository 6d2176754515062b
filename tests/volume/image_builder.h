#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/manuscript_header.h"

namespace reader::testing {

// Builds an image from a header and the stored bytes of the lines of each text block: sets
// blockCount, blockLastLine, lineCount and lineIndex, ends every line with a CR and fills each
// block with blanks to its 64512 bytes.
inline std::vector<uint8_t> BuildImage(ManuscriptHeader header,
                                       const std::vector<std::vector<std::string>>& blocks) {
  std::vector<uint8_t> image;
  std::vector<uint8_t> text;
  int line = 0;
  header.setBlockCount(static_cast<uint8_t>(blocks.size()));
  for (size_t k = 0; k < blocks.size(); ++k) {
    std::vector<uint8_t> block;
    for (const std::string& bytes : blocks[k]) {
      ++line;
      header.setLineIndex(line, static_cast<uint16_t>(block.size()));
      block.insert(block.end(), bytes.begin(), bytes.end());
      block.push_back(13);
    }
    block.resize(kTextBlockSize, ' ');
    text.insert(text.end(), block.begin(), block.end());
    header.setBlockLastLine(static_cast<int>(k) + 1, static_cast<uint16_t>(line));
  }
  header.setLineCount(static_cast<uint16_t>(line));
  image = header.Record();
  image.insert(image.end(), text.begin(), text.end());
  return image;
}

}  // namespace reader::testing
