#pragma once

#include <cstdint>

#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {

// First and last line of the section that holds line L.
uint16_t SectionFirstLine(const Volume& volume, const VolumeView& state, uint16_t line);
uint16_t SectionLastLine(const Volume& volume, const VolumeView& state, uint16_t line);

}  // namespace reader
