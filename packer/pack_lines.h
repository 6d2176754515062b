#pragma once

#include <span>
#include <string_view>

#include "packer/pack.h"
#include "packer/source_text.h"

namespace reader {

// Packs manuscript lines already decoded, each with its line number for the messages: a
// series packs a selection of a manuscript's lines this way, numbered as in the manuscript.
PackResult PackSourceLines(std::span<const SourceLine> lines, std::string_view fileName,
                           const PackOptions& options = {});

}  // namespace reader
