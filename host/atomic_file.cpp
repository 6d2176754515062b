#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/file_sync.h"

namespace reader {

namespace {

SyncCall syncCall = fsync;

// A mode kept from a replaced file, without the bits that would run the new contents as that
// file's owner or group.
mode_t KeptMode(mode_t mode) {
  return mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
}

// Syncs the folder open at fd, so that a rename in it outlasts a power loss.
bool SyncFolder(int fd, std::string& error) {
  if (syncCall(fd) == 0) return true;
  error = std::string("the folder cannot be synced: ") + std::strerror(errno);
  return false;
}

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
  const mode_t mode = exists ? KeptMode(existing.st_mode) : NewFileMode();
  if (fchmod(fd, mode) != 0) return fail(errno);
  if (syncCall(fd) != 0) return fail(errno);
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
  std::string folder = FolderOf(staged.path);
  if (folder.empty()) folder = ".";
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    error = std::strerror(errno);
    unlink(staged.temporary.c_str());
    return false;
  }
  if (std::rename(staged.temporary.c_str(), staged.path.c_str()) != 0) {
    error = std::strerror(errno);
    unlink(staged.temporary.c_str());
    close(folderFd);
    return false;
  }
  const bool synced = SyncFolder(folderFd, error);
  close(folderFd);
  return synced;
}

void DiscardStagedFile(const StagedFile& staged) {
  if (!staged.temporary.empty()) unlink(staged.temporary.c_str());
}

int SyncThroughCall(int fd) {
  return syncCall(fd);
}

SyncCall ReplaceSyncCall(SyncCall call) {
  const SyncCall replaced = syncCall;
  syncCall = call;
  return replaced;
}

namespace {

// The folder of a private file open at folderFd when it is one this user alone controls: no
// link, owned by this user and writable by no one else (as ssh asks of ~/.ssh).
bool OwnFolder(const std::string& folder, int folderFd, std::string& error) {
  struct stat info {};
  if (fstat(folderFd, &info) != 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  if (info.st_uid != geteuid()) {
    error = folder + ": the folder belongs to another user";
    return false;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = folder + ": the folder is writable by others";
    return false;
  }
  return true;
}

// Whether the folders above `folder` that exist, and the links among them, are this user's or
// root's: another user could lead a link or a folder of theirs anywhere, and the folders made
// below it and the file written there would follow (root reading with that user's HOME).
bool FoldersAboveAreTrusted(const std::string& folder, std::string& error) {
  const uid_t user = geteuid();
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (folder[slash - 1] == '/') continue;  // a doubled slash names no further folder
    const std::string above = folder.substr(0, slash);
    struct stat link {};
    struct stat info {};
    if (lstat(above.c_str(), &link) != 0) return true;  // made by this user from here on
    const bool trusted = (link.st_uid == user || link.st_uid == 0) &&
                         (!S_ISLNK(link.st_mode) || (stat(above.c_str(), &info) == 0 &&
                                                     (info.st_uid == user || info.st_uid == 0)));
    if (!trusted) {
      error = above + ": the folder belongs to another user";
      return false;
    }
  }
  return true;
}

// Makes the temporary file for name in the folder open at folderFd, new and no link: a unique
// suffix after the name, cut so that it stays within the longest name the folder allows.
int MakeTemporaryIn(int folderFd, const std::string& name, std::string& temporary) {
  static unsigned counter = 0;
  long nameMax = fpathconf(folderFd, _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u", static_cast<long>(getpid()), counter++);
    const size_t keep = static_cast<size_t>(nameMax) - std::strlen(suffix);
    temporary = name.substr(0, std::min(name.size(), keep)) + suffix;
    const int fd = openat(folderFd, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes the temporary file in the folder open at folderFd and renames it over name.
bool WriteInOwnFolder(int folderFd, const std::string& name, std::span<const uint8_t> bytes,
                      std::string& error) {
  // Only a regular file this user owns passes its permissions on; a link, pipe or device at the
  // name is replaced like a missing file.
  struct stat existing {};
  const bool keepMode = fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(existing.st_mode) && existing.st_uid == geteuid();
  std::string temporary;
  const int fd = MakeTemporaryIn(folderFd, name, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const mode_t mode = keepMode ? KeptMode(existing.st_mode) & 0777 : NewFileMode();
  if (!WriteAll(fd, bytes) || fchmod(fd, mode) != 0 || syncCall(fd) != 0) {
    error = std::strerror(errno);
    close(fd);
    unlinkat(folderFd, temporary.c_str(), 0);
    return false;
  }
  if (close(fd) != 0 || renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) {
    error = std::strerror(errno);
    unlinkat(folderFd, temporary.c_str(), 0);
    return false;
  }
  return SyncFolder(folderFd, error);
}

}  // namespace

bool WritePrivateFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& error) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string folder = FolderOf(path);
  if (folder.empty()) folder = ".";
  if (name.empty() || name == "." || name == "..") {
    error = path + ": " + std::strerror(EISDIR);
    return false;
  }
  // Where the folder is there already its own checks come first, and name it.
  struct stat existing {};
  const bool folderExists = lstat(folder.c_str(), &existing) == 0;
  if (!folderExists && !FoldersAboveAreTrusted(folder, error)) return false;
  if (!MakeFoldersOf(path, error)) return false;
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) {
    const int cause = errno;
    struct stat link {};
    const bool isLink = lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    error = folder + ": " + (isLink ? "the folder is a symbolic link" : std::strerror(cause));
    return false;
  }
  bool written = OwnFolder(folder, folderFd, error) &&
                 (!folderExists || FoldersAboveAreTrusted(folder, error));
  if (written && !WriteInOwnFolder(folderFd, name, bytes, error)) {
    error = path + ": " + error;
    written = false;
  }
  close(folderFd);
  return written;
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
  // Not blocking: a pipe put in the file's place must not hold the caller up; and no link
  // followed, so that one planted there never has a device opened.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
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
