#include "packer/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The file a name stands for: a link is followed (to a file that need not exist yet), so that
// the link stays and its file is written.
std::string FollowLinks(const std::string& path) {
  std::filesystem::path name(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(name, ec))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(name, ec);
    if (ec) break;
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  return name.string();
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
  const std::string path = FollowLinks(givenPath);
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

  std::string pattern = path + ".XXXXXX";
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
  // mkstemp makes the file readable by its owner only; an image replacing a file keeps that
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

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  StagedFile staged;
  return StageFile(path, bytes, staged, error) && CommitStagedFile(staged, error);
}

bool WriteFilesAtomically(const std::vector<FileToWrite>& files, std::string& failedPath,
                          std::string& error) {
  std::vector<StagedFile> staged(files.size());
  for (size_t k = 0; k < files.size(); ++k) {
    if (!StageFile(files[k].path, files[k].bytes, staged[k], error)) {
      failedPath = files[k].path;
      for (size_t j = 0; j < k; ++j) DiscardStagedFile(staged[j]);
      return false;
    }
  }
  for (size_t k = 0; k < files.size(); ++k) {
    if (!CommitStagedFile(staged[k], error)) {
      failedPath = files[k].path;
      for (size_t j = k + 1; j < files.size(); ++j) DiscardStagedFile(staged[j]);
      return false;
    }
  }
  return true;
}

}  // namespace reader
