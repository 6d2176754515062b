#include "packer/series_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/atomic_file.h"
#include "host/shown_text.h"
#include "packer/series.h"
#include "packer/series_files.h"

namespace reader {

namespace {

// The longest commit record read back: a few hundred volumes' names.
constexpr size_t kLongestCommitRecord = size_t{1} << 20;

std::string VolumeName(const std::string& prefix, size_t part) {
  return prefix + "-" + std::to_string(part) + ".img";
}

// A series that got shorter: the volumes PREFIX-(n+1).img, ... of its earlier packing are
// removed, each only when it is a volume image of this series with its part number in the
// title; any other file of such a name is left as it is.
void RemoveOldVolumes(const std::string& prefix, int count, const std::string& title,
                      std::ostream& err) {
  for (int part = count + 1;; ++part) {
    const std::string name = VolumeName(prefix, static_cast<size_t>(part));
    ManuscriptFile old;
    std::string error;
    if (!ReadManuscriptFile(name, old, error)) return;  // none (or unreadable): the end
    const auto* bytes = reinterpret_cast<const uint8_t*>(old.bytes.data());
    if (!old.regular || !IsSeriesVolume({bytes, old.bytes.size()}, title, part)) {
      err << ShownFileName(name) << ": not a volume of this series; left as it is\n";
      return;
    }
    if (std::remove(name.c_str()) != 0) {
      err << ShownFileName(name) << ": cannot remove the old volume: " << std::strerror(errno)
          << "\n";
      return;
    }
    err << ShownFileName(name) << ": removed; the series has " << count << " volume(s) now\n";
  }
}

// Whether a commit record's rename may be carried out: its temporary is a file of this user
// staged for volume `part` of the prefix, or for the file that volume's name links to.
bool IsRenameOfSeries(const SeriesCommit::Rename& rename, const std::string& prefix, size_t part) {
  namespace fs = std::filesystem;
  const std::string name = VolumeName(prefix, part);
  std::error_code ec;
  if (rename.volume != name &&
      (!fs::is_symlink(name, ec) ||
       fs::weakly_canonical(name, ec) != fs::weakly_canonical(rename.volume, ec) || ec))
    return false;
  struct stat info {};
  return IsTemporaryOf(rename.temporary, rename.volume) &&
         (lstat(rename.temporary.c_str(), &info) != 0 ||
          (S_ISREG(info.st_mode) && info.st_uid == geteuid()));
}

// The last step of writing a series, once its commit record is written: the staged files
// renamed into place, the old volumes beyond the new count removed, the record removed.
bool FinishCommit(const std::string& prefix, const SeriesCommit& commit, std::ostream& err,
                  const SeriesStep& step) {
  std::string error;
  for (size_t k = 0; k < commit.renames.size(); ++k) {
    const SeriesCommit::Rename& rename = commit.renames[k];
    // A temporary that is gone was renamed already, by a run that did not get to the end.
    if (std::rename(rename.temporary.c_str(), rename.volume.c_str()) != 0 && errno != ENOENT) {
      err << ShownFileName(rename.volume) << ": cannot write the image: " << std::strerror(errno)
          << "\n";
      return false;
    }
    if (!SyncFolderOf(rename.volume, error)) {
      err << ShownFileName(rename.volume) << ": cannot sync its folder: " << error << "\n";
      return false;
    }
    if (step) step("renamed " + std::to_string(k + 1));
  }
  RemoveOldVolumes(prefix, commit.count, commit.title, err);
  if (step) step("old volumes removed");
  const std::string record = prefix + ".commit";
  if (unlink(record.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty() || !SyncFolderOf(record, error)) {
    err << ShownFileName(record) << ": cannot remove the commit record: " << error << "\n";
    return false;
  }
  return true;
}

// A run cut off after it wrote its commit record left the series half renamed: the renames are
// finished first. A record that is not one is left as it is, and nothing is written.
bool FinishEarlierCommit(const std::string& prefix, std::ostream& err) {
  const std::string record = prefix + ".commit";
  struct stat info {};
  if (lstat(record.c_str(), &info) != 0) return true;
  const std::optional<std::string> text = ReadSmallFile(record, kLongestCommitRecord);
  SeriesCommit commit;
  bool sound = text && ParseSeriesCommit(*text, commit);
  for (size_t k = 0; sound && k < commit.renames.size(); ++k)
    sound = IsRenameOfSeries(commit.renames[k], prefix, k + 1);
  if (!sound) {
    err << ShownFileName(record)
        << ": not a commit record of this series; left as it is, and nothing written (remove "
           "it to write the series)\n";
    return false;
  }
  err << ShownFileName(record)
      << ": an earlier run ended before its series was in place; its volumes are put in place "
         "first\n";
  return FinishCommit(prefix, commit, err, {});
}

// Writes the series all or none: every volume staged beside its name, then the commit record
// written (the step that decides it), then the renames. The caller holds the series' lock.
bool WriteSeries(const std::string& prefix, const SeriesResult& series, std::ostream& err,
                 const SeriesStep& step) {
  std::vector<StagedFile> staged(series.volumes.size());
  const auto discard = [&] {
    for (const StagedFile& file : staged) DiscardStagedFile(file);
  };
  std::string error;
  SeriesCommit commit{static_cast<int>(series.volumes.size()), series.title, {}};
  for (size_t k = 0; k < series.volumes.size(); ++k) {
    const std::string name = VolumeName(prefix, k + 1);
    if (!StageFile(name, series.volumes[k].image, staged[k], error)) {
      err << ShownFileName(name) << ": cannot write the image: " << error << "\n";
      discard();
      return false;
    }
    // A device or pipe was written as it is; there is nothing to rename.
    if (!staged[k].temporary.empty())
      commit.renames.push_back({staged[k].temporary, staged[k].path});
    if (step) step("staged " + std::to_string(k + 1));
  }
  const std::string record = prefix + ".commit";
  const std::string text = FormatSeriesCommit(commit);
  if (!WriteFileAtomically(record, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                           error) ||
      !SyncFolderOf(record, error)) {
    err << ShownFileName(record) << ": cannot write the commit record: " << error << "\n";
    discard();
    unlink(record.c_str());
    return false;
  }
  if (step) step("committed");
  return FinishCommit(prefix, commit, err, step);
}

}  // namespace

int RunSeriesCommand(const ManuscriptFile& file, const std::string& manuscript,
                     const std::optional<std::string>& prefix, bool stats,
                     const PackOptions& options, std::ostream& out, std::ostream& err,
                     const SeriesStep& step) {
  FileLock lock;
  if (prefix) {
    const std::string lockFile = *prefix + ".lock";
    std::string error;
    const auto waiting = [&] {
      err << ShownFileName(lockFile)
          << ": another reader-pack is writing this series; waiting for it\n";
      err.flush();
      if (step) step("waiting");
    };
    if (!lock.Take(lockFile, waiting, error)) {
      err << ShownFileName(lockFile) << ": cannot lock the series: " << error << "\n";
      return 1;
    }
    if (!FinishEarlierCommit(*prefix, err)) return 1;
    if (const int removed = RemoveStaleTemporaries(*prefix); removed > 0)
      err << ShownFileName(*prefix) << ": removed " << removed
          << " temporary file(s) that an earlier run left\n";
  }
  SeriesResult series = PackSeries(file.bytes, manuscript, options);
  for (const std::string& line : series.errors) err << line << "\n";
  for (const std::string& line : series.warnings) err << line << "\n";
  if (!series.ok()) return 1;
  for (const std::string& line : series.notes) err << line << "\n";
  if (prefix) {
    for (size_t k = 0; k < series.volumes.size(); ++k) {
      const std::string name = VolumeName(*prefix, k + 1);
      if (IsFileRead(name, file)) {
        err << ShownFileName(name) << ": the output is the manuscript itself\n";
        return 1;
      }
    }
    if (!WriteSeries(*prefix, series, err, step)) return 1;
  }
  if (stats) out << FormatSeriesStats(series);
  return 0;
}

}  // namespace reader
