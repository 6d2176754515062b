#pragma once

// A manuscript too long for one volume packed as a series: the fewest volumes that hold it,
// cut at section starts (at paragraph boundaries, an empty line, where the manuscript has no
// sections or one section does not fit a volume; with @wrap, where every manuscript line is a
// paragraph, between the lines of a paragraph that has no empty line); of the cuttings into the
// fewest volumes the most even one, before a heading rather than after it. Every volume carries the
// manuscript's header directives, its own sections and contents menu, the title with "k/n" behind
// it and, while the information box has room, the line "Part k of n". A manuscript that fits one
// volume gives one volume as reader-pack packs it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packer/pack.h"

namespace reader {

struct SeriesVolume {
  std::vector<uint8_t> image;
  int firstSourceLine = 0;  // the manuscript lines it was made from, both included
  int lastSourceLine = 0;
  PackStats stats;
};

struct SeriesResult {
  std::vector<SeriesVolume> volumes;  // empty when the manuscript has errors
  std::vector<std::string> errors;    // "FILE:LINE: what is wrong"
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  // The title the volumes carry before their part numbers (code page 437).
  std::string title;
  bool ok() const { return errors.empty(); }
};

SeriesResult PackSeries(std::string_view bytes, std::string_view fileName,
                        const PackOptions& options = {});

// "volumes: N", then one line per volume with its manuscript lines, lines, sections, blocks
// and ratio, as --stats --series prints them.
std::string FormatSeriesStats(const SeriesResult& series);

// The title of volume `part` of `count`: the title cut (at most 30 characters in all) and
// " part/count" behind it, for example "Madame Bovary 2/3".
std::string SeriesTitle(std::string_view title, int part, int count);

// Whether `image` is volume `part` of a series with the title `title` (SeriesTitle's form for
// some count of at least `part`): how a series that gets shorter knows its own old volumes.
bool IsSeriesVolume(std::span<const uint8_t> image, std::string_view title, int part);

}  // namespace reader
