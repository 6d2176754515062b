#pragma once

#include <cstdint>
#include <span>

namespace reader {

// The volume image linked into this executable (defined by the source the volume build
// generates from the packed manuscript).
std::span<const uint8_t> EmbeddedVolumeImage();

}  // namespace reader
