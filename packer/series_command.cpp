#include "packer/series_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/atomic_file.h"
#include "host/shown_text.h"
#include "packer/series.h"

namespace reader {

namespace {

// A series that got shorter: the volumes PREFIX-(n+1).img, ... of its earlier packing are
// removed, each only when it is a volume image of this series with its part number in the
// title; any other file of such a name is left as it is.
void RemoveOldVolumes(const std::string& prefix, const SeriesResult& series, std::ostream& err) {
  for (int part = static_cast<int>(series.volumes.size()) + 1;; ++part) {
    const std::string name = prefix + "-" + std::to_string(part) + ".img";
    ManuscriptFile old;
    std::string error;
    if (!ReadManuscriptFile(name, old, error)) return;  // none (or unreadable): the end
    const auto* bytes = reinterpret_cast<const uint8_t*>(old.bytes.data());
    if (!old.regular || !IsSeriesVolume({bytes, old.bytes.size()}, series.title, part)) {
      err << ShownFileName(name) << ": not a volume of this series; left as it is\n";
      return;
    }
    if (std::remove(name.c_str()) != 0) {
      err << ShownFileName(name) << ": cannot remove the old volume: " << std::strerror(errno)
          << "\n";
      return;
    }
    err << ShownFileName(name) << ": removed; the series has " << series.volumes.size()
        << " volume(s) now\n";
  }
}

}  // namespace

int RunSeriesCommand(const ManuscriptFile& file, const std::string& manuscript,
                     const std::optional<std::string>& prefix, bool stats,
                     const PackOptions& options, std::ostream& out, std::ostream& err) {
  SeriesResult series = PackSeries(file.bytes, manuscript, options);
  for (const std::string& line : series.errors) err << line << "\n";
  for (const std::string& line : series.warnings) err << line << "\n";
  if (!series.ok()) return 1;
  for (const std::string& line : series.notes) err << line << "\n";
  if (prefix) {
    std::vector<FileToWrite> files;
    for (size_t k = 0; k < series.volumes.size(); ++k) {
      const std::string name = *prefix + "-" + std::to_string(k + 1) + ".img";
      if (IsFileRead(name, file)) {
        err << ShownFileName(name) << ": the output is the manuscript itself\n";
        return 1;
      }
      files.push_back({name, series.volumes[k].image});
    }
    std::string failed;
    std::string error;
    if (!WriteFilesAtomically(files, failed, error)) {
      err << ShownFileName(failed) << ": cannot write the image: " << error << "\n";
      return 1;
    }
    RemoveOldVolumes(*prefix, series, err);
  }
  if (stats) out << FormatSeriesStats(series);
  return 0;
}

}  // namespace reader
