#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "packer/pack.h"

namespace reader {

// reader-pack --series: packs the manuscript's bytes into a series of volumes and writes them
// all or none as PREFIX-1.img, PREFIX-2.img, ... (nothing is written without a prefix); with
// `stats` prints the figures of every volume. Returns the exit code.
int RunSeriesCommand(std::string_view bytes, const std::string& manuscript,
                     const std::optional<std::string>& prefix, bool stats,
                     const PackOptions& options, std::ostream& out, std::ostream& err);

}  // namespace reader
