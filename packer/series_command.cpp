/*
 * Packs one manuscript into a series, sends its messages to err and writes the volumes before any
 * figures go to out, so a failed write prints no figures.
 */
#include "packer/series_command.h"

#include "host/atomic_file.h"
#include "packer/series.h"

namespace reader {

int RunSeriesCommand(const ManuscriptFile& file, const std::string& manuscript,
                     const std::optional<std::string>& prefix, bool stats,
                     const PackOptions& options, std::ostream& out, std::ostream& err) {
  SeriesResult series = PackSeries(file.bytes, manuscript, options);
  for (const std::string& line : series.errors) err << line << "\n";
  for (const std::string& line : series.warnings) err << line << "\n";
  // Errors and warnings are printed by now; the notes follow only when the packing succeeded.
  if (!series.ok()) return 1;
  for (const std::string& line : series.notes) err << line << "\n";
  if (prefix) {
    std::vector<FileToWrite> files;
    for (size_t k = 0; k < series.volumes.size(); ++k) {
      const std::string name = *prefix + "-" + std::to_string(k + 1) + ".img";
      // Names are compared before the first write, so a clash at volume 3 leaves volumes 1 and 2
      // unwritten too.
      if (IsFileRead(name, file)) {
        err << name << ": the output is the manuscript itself\n";
        return 1;
      }
      files.push_back({name, series.volumes[k].image});
    }
    std::string failed;
    std::string error;
    if (!WriteFilesAtomically(files, failed, error)) {
      err << failed << ": cannot write the image: " << error << "\n";
      return 1;
    }
  }
  if (stats) out << FormatSeriesStats(series);
  return 0;
}

}  // namespace reader
