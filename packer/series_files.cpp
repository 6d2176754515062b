/*
 * Gives a series run its lock, the text form of its commit record, and the name checks that tell
 * its temporary files from other files in the folder. The record goes out through
 * FormatSeriesCommit and comes back through ParseSeriesCommit, which rejects a text that was cut
 * short. The caller takes the lock first, finishes a record it finds, and then clears stale
 * temporaries; the other way round, files that the record still has to rename would be deleted.
 * Nothing is shared between the functions but the folder itself; the lock lives in its FileLock
 * object.
 */
#include "packer/series_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/file_sync.h"

namespace reader {

namespace {

constexpr std::string_view kRecordStart = "reader-pack series commit\n";
constexpr size_t kSuffixLength = 6;  // mkstemp's XXXXXX

// The folder part of a name and the name in it ("." for a name without a folder).
std::pair<std::string, std::string> SplitName(const std::string& path) {
  // "/book" gives "/" and "book": cutting at slash 0 would leave an empty folder name, which
  // cannot be opened.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `name` is `start` followed by a dot and mkstemp's six characters.
bool IsTemporaryName(std::string_view name, std::string_view start) {
  if (name.size() != start.size() + 1 + kSuffixLength || !name.starts_with(start) ||
      name[start.size()] != '.')
    return false;
  for (const char c : name.substr(start.size() + 1))
    if (!IsAlphanumeric(c)) return false;
  return true;
}

// PREFIX-N.img.XXXXXX or PREFIX.commit.XXXXXX, for the name part `base` of PREFIX.
bool IsSeriesTemporary(std::string_view name, const std::string& base) {
  if (name.size() <= kSuffixLength + 1) return false;
  // The start is cut from the name itself, so the call below really tests the dot and the six
  // characters. With base "book", "book-12.img.a1B2c3" gives the start "book-12.img", the rest
  // "-12.img" and at last the digits "12".
  const std::string_view start = name.substr(0, name.size() - kSuffixLength - 1);
  if (!IsTemporaryName(name, start) || !start.starts_with(base)) return false;
  std::string_view rest = start.substr(base.size());
  if (rest == ".commit") return true;
  if (!rest.starts_with('-') || !rest.ends_with(".img")) return false;
  rest = rest.substr(1, rest.size() - 5);
  if (rest.empty()) return false;
  for (const char c : rest)
    if (c < '0' || c > '9') return false;
  return true;
}

// Names and titles go into the record as hex, so a blank or line end in them cannot break its
// lines.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // A plain char may be negative above 127, and its shift would then index outside the digits.
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Takes back what Hex writes, lower case only: "2f" gives 2 * 16 + 15 = 47, a slash. Empty input
// is valid and gives empty bytes; after a false return `bytes` may be partly filled.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int b = 0;
    for (const char c : hex.substr(i, 2)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      b = b * 16 + digit;
    }
    bytes += static_cast<char>(b);
  }
  return true;
}

// The next line of `text` (without its line end); false at the end.
bool NextLine(std::string_view& text, std::string_view& line) {
  const size_t end = text.find('\n');
  // A last line without its line end does not count as a line, so a record cut in the middle of
  // "end" fails.
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing the file releases the lock
}

bool FileLock::Take(const std::string& path, const std::function<void()>& waiting,
                    std::string& error) {
  // Never through a link: the lock file is a plain file of its own beside the series.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "it is not a regular file";
    return false;
  }
  // Tried without blocking first, so that `waiting` is called only when another holder is in the
  // way.
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) {
    error = std::strerror(errno);
    return false;
  }
  if (waiting) waiting();
  while (flock(fd_, LOCK_EX) != 0) {
    // A signal can interrupt the wait; that is no failure, and the lock is asked for again.
    if (errno != EINTR) {
      error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::string FormatSeriesCommit(const SeriesCommit& commit) {
  std::string out(kRecordStart);
  out += "count " + std::to_string(commit.count) + "\n";
  out += "title " + Hex(commit.title) + "\n";
  for (const SeriesCommit::Rename& rename : commit.renames)
    out += "rename " + Hex(rename.temporary) + " " + Hex(rename.volume) + "\n";
  out += "end\n";
  return out;
}

bool ParseSeriesCommit(std::string_view text, SeriesCommit& commit) {
  commit = {};
  if (!text.starts_with(kRecordStart)) return false;
  text.remove_prefix(kRecordStart.size());
  std::string_view line;
  if (!NextLine(text, line) || !line.starts_with("count ")) return false;
  const std::string_view count = line.substr(6);
  // Four digits at most keep the sum below within an int (up to 9999).
  if (count.empty() || count.size() > 4) return false;
  for (const char c : count) {
    if (c < '0' || c > '9') return false;
    commit.count = commit.count * 10 + (c - '0');
  }
  if (!NextLine(text, line) || !line.starts_with("title ") ||
      !FromHex(line.substr(6), commit.title))
    return false;
  while (NextLine(text, line)) {
    // "end" has to be the last line; text behind it makes the record invalid.
    if (line == "end") return text.empty();
    if (!line.starts_with("rename ")) return false;
    line.remove_prefix(7);
    const size_t blank = line.find(' ');
    SeriesCommit::Rename rename;
    if (blank == std::string_view::npos || !FromHex(line.substr(0, blank), rename.temporary) ||
        !FromHex(line.substr(blank + 1), rename.volume))
      return false;
    commit.renames.push_back(std::move(rename));
  }
  // The lines ran out before "end": the record is incomplete, and `commit` holds only what was
  // read so far.
  return false;
}

bool IsTemporaryOf(const std::string& temporary, const std::string& volume) {
  const auto [temporaryFolder, temporaryName] = SplitName(temporary);
  const auto [volumeFolder, volumeName] = SplitName(volume);
  if (temporaryFolder != volumeFolder || temporaryName.size() <= kSuffixLength + 1) return false;
  // The name may have been cut to leave room for the suffix.
  const std::string_view start =
      std::string_view(temporaryName).substr(0, temporaryName.size() - kSuffixLength - 1);
  // For the volume "book-1.img", both "book-1.img.a1B2c3" and the shortened "book-1.a1B2c3" pass,
  // since a start of the volume's name is enough.
  return !start.empty() && volumeName.starts_with(start) && IsTemporaryName(temporaryName, start);
}

int RemoveStaleTemporaries(const std::string& prefix) {
  const auto [folder, base] = SplitName(prefix);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  // Names are copied and removed after the walk: readdir may reuse its entry, and deleting during
  // the walk would change the folder being read.
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsSeriesTemporary(name, base)) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid())
      stale.emplace_back(name);
  }
  int removed = 0;
  for (const std::string& name : stale)
    if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) ++removed;
  closedir(dir);
  return removed;
}

bool SyncFolderOf(const std::string& file, std::string& error) {
  const std::string folder = SplitName(file).first;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || SyncThroughCall(fd) != 0) {
    // The cause is taken before close, which may change errno.
    error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  return true;
}

}  // namespace reader
