#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "packer/manuscript_file.h"
#include "packer/pack.h"

namespace reader {

// reader-pack --series: packs the manuscript file into a series of volumes and writes them all
// or none as PREFIX-1.img, PREFIX-2.img, ... (nothing is written without a prefix, nor when one
// of the names is the manuscript itself); with
// `stats` prints the figures of every volume. Returns the exit code.
int RunSeriesCommand(const ManuscriptFile& file, const std::string& manuscript,
                     const std::optional<std::string>& prefix, bool stats,
                     const PackOptions& options, std::ostream& out, std::ostream& err);

}  // namespace reader
