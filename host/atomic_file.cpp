#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace reader {

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

// The folder part of a name ("/" for a name just under the root), empty when it has none.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {};
  const size_t end = name.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : name.substr(0, end + 1);
}

// Whether the kernel's protected_symlinks rule lets this user follow the link: not when it
// stands in a sticky, world-writable folder (such as /tmp) and neither this user nor the
// folder's owner owns it, since another user may have planted it there.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
  struct stat folder {};
  std::string parent = FolderOf(link);
  if (parent.empty()) parent = ".";
  if (stat(parent.c_str(), &folder) != 0) return true;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || linkStat.st_uid == geteuid() || linkStat.st_uid == folder.st_uid;
}

// The file a name stands for: a link is followed (to a file that need not exist yet), so that
// the link stays and its file is written. False, with the reason, for a link that may not be
// followed.
bool FollowLinks(const std::string& path, std::string& file, std::string& error) {
  std::string name(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat linkStat {};
    if (lstat(name.c_str(), &linkStat) != 0 || !S_ISLNK(linkStat.st_mode)) break;
    if (!MayFollow(name, linkStat)) {
      error = "it is a symbolic link that another user owns in a shared folder; it is not followed";
      return false;
    }
    // A link's text is shorter than PATH_MAX on Linux; a full buffer would be a cut one.
    char text[PATH_MAX];
    const ssize_t length = readlink(name.c_str(), text, sizeof text);
    if (length <= 0 || static_cast<size_t>(length) == sizeof text) break;
    const std::string target(text, static_cast<size_t>(length));
    const std::string folder = FolderOf(name);
    if (target.front() == '/' || folder.empty()) {
      name = target;
    } else {
      name = folder.back() == '/' ? folder + target : folder + '/' + target;
    }
  }
  file = name;
  return true;
}

// The temporary file's name beside the file: its name and a unique suffix, cut so that it
// stays within the longest name the folder allows.
std::string TemporaryPattern(const std::string& file) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t keep = static_cast<size_t>(nameMax) - kSuffix.size();
  std::string pattern = file.substr(0, nameStart + std::min(file.size() - nameStart, keep));
  pattern += kSuffix;
  return pattern;
}

// Mode of a new file: what the umask leaves of 0666.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool StageFile(const std::string& givenPath, std::span<const uint8_t> bytes, StagedFile& staged,
               std::string& error) {
  std::string path;
  if (!FollowLinks(givenPath, path, error)) return false;
  staged = StagedFile{path, std::string()};
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  // A device or pipe is written as it is: renaming a file over it would replace it.
  if (exists && !S_ISREG(existing.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || !WriteAll(fd, bytes)) {
      error = std::strerror(errno);
      if (fd >= 0) close(fd);
      return false;
    }
    if (close(fd) != 0) {
      error = std::strerror(errno);
      return false;
    }
    return true;
  }

  const std::string pattern = TemporaryPattern(path);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  auto fail = [&](int err) {
    error = std::strerror(err);
    close(fd);
    unlink(name.data());
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail(errno);
  // mkstemp makes the file readable by its owner only; a file that replaces another keeps that
  // file's mode, a new one gets the mode the umask gives.
  const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  if (fchmod(fd, mode) != 0) return fail(errno);
  if (fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    error = std::strerror(errno);
    unlink(name.data());
    return false;
  }
  staged.temporary = name.data();
  return true;
}

bool CommitStagedFile(const StagedFile& staged, std::string& error) {
  if (staged.temporary.empty()) return true;
  if (std::rename(staged.temporary.c_str(), staged.path.c_str()) != 0) {
    error = std::strerror(errno);
    unlink(staged.temporary.c_str());
    return false;
  }
  return true;
}

void DiscardStagedFile(const StagedFile& staged) {
  if (!staged.temporary.empty()) unlink(staged.temporary.c_str());
}

}  // namespace reader

namespace reader {

bool MakeFoldersOf(const std::string& file, std::string& error) {
  for (size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    if (file[slash - 1] == '/') continue;  // a doubled slash names no further folder
    const std::string path = file.substr(0, slash);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path, size_t longest) {
  // Not blocking: a pipe or a device put in the file's place must not hold the caller up.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string bytes(longest + 1, '\0');
  ssize_t length = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) length = read(fd, bytes.data(), bytes.size());
  close(fd);
  if (length < 0 || static_cast<size_t>(length) > longest) return std::nullopt;
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

}  // namespace reader
