#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "packer/manuscript_file.h"
#include "packer/pack.h"

namespace reader {

// Called after each step of writing a series ("staged 1", ..., "committed", "renamed 1", ...,
// "old volumes removed"), and with "waiting" before the run waits for another's lock: where a
// test stops the run.
using SeriesStep = std::function<void(const std::string& step)>;

// reader-pack --series: packs the manuscript file into a series of volumes and writes them all
// or none as PREFIX-1.img, PREFIX-2.img, ... (nothing is written without a prefix, nor when one
// of the names is the manuscript itself); with `stats` prints the figures of every volume.
// One run at a time writes a prefix (a lock on PREFIX.lock); a run first finishes the series
// that a run cut off after its commit left (PREFIX.commit) and removes the temporary files that
// cut-off runs left. Returns the exit code.
int RunSeriesCommand(const ManuscriptFile& file, const std::string& manuscript,
                     const std::optional<std::string>& prefix, bool stats,
                     const PackOptions& options, std::ostream& out, std::ostream& err,
                     const SeriesStep& step = {});

}  // namespace reader
