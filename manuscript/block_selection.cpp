/*
 * Records the block that holds line n as active and returns n unchanged.
 */
#include "manuscript/line_bytes.h"
#include "manuscript/volume.h"

namespace reader {

uint16_t SelectBlock(const Volume& volume, VolumeView& state, uint16_t n) {
  state.activeBlock = static_cast<uint8_t>(BlockOfLine(volume, state.activeBlock, n));
  return n;
}

}  // namespace reader
