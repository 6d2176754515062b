#include <algorithm>

#include "manuscript/volume.h"

namespace reader {

namespace {

// Text blocks the image really holds (a shorter last block counts); at least one.
int BlocksInImage(const ManuscriptImage& image) {
  const size_t size = image.bytes().size();
  if (size <= header_layout::kSize) return 1;
  const size_t blocks = (size - header_layout::kSize + kTextBlockSize - 1) / kTextBlockSize;
  return static_cast<int>(std::clamp<size_t>(blocks, 1, header_layout::kMaxBlocks));
}

}  // namespace

// The block of line n is the first used block whose last line is n or later; a line beyond
// every used block goes to the last used one. The used words end at the first 0. A block the
// image does not hold is never chosen, so a one-block image reads everything from block 1
// whatever its blockLastLine words say.
uint16_t SelectBlock(const Volume& volume, ReaderState& state, uint16_t n) {
  const int available = BlocksInImage(volume.image);
  int block = 1;
  for (int k = 1; k <= available; ++k) {
    const uint16_t last = volume.header.blockLastLine(k);
    if (last == 0) break;
    block = k;
    if (n <= last) break;
  }
  state.activeBlock = static_cast<uint8_t>(block);
  return n;
}

}  // namespace reader
