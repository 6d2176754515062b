#pragma once

// The files beside a series' volumes that make writing it all or none: the lock PREFIX.lock,
// which one run at a time holds, and the commit record PREFIX.commit, which names the staged
// temporary files and the volumes they become. Writing the record (a temporary file renamed into
// place) is the one step that decides the new series; a run that finds a record finishes its
// renames before anything else.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// An exclusive lock (flock) on a lock file, held while the object lives.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock, creating the file when it is missing. When another process holds it,
  // `waiting` is called once and the lock is waited for. False with the cause in `error`.
  bool Take(const std::string& path, const std::function<void()>& waiting, std::string& error);

 private:
  int fd_ = -1;
};

struct SeriesCommit {
  struct Rename {
    std::string temporary;
    std::string volume;  // the file it replaces (a link's file where the name is a link)
  };
  int count = 0;      // volumes in the series
  std::string title;  // the title before the part numbers (code page 437)
  std::vector<Rename> renames;
};

std::string FormatSeriesCommit(const SeriesCommit& commit);
// False for text that is not a record FormatSeriesCommit wrote.
bool ParseSeriesCommit(std::string_view text, SeriesCommit& commit);

// Whether `temporary` has the name of a temporary file staged for `volume`: in its folder, its
// name (or the start of it) and a dot and six letters or digits behind.
bool IsTemporaryOf(const std::string& temporary, const std::string& volume);

// Removes the temporary files that runs cut off left for the series PREFIX (PREFIX-N.img.XXXXXX
// and PREFIX.commit.XXXXXX in its folder: regular files of this user; the caller holds the
// series' lock, so no run is writing them). Returns how many it removed.
int RemoveStaleTemporaries(const std::string& prefix);

// Flushes the folder that holds `file` to the disk, so that renames in it survive a power loss.
// False with the cause in `error`.
bool SyncFolderOf(const std::string& file, std::string& error);

}  // namespace reader
