// The send-to-file command's files on Windows: the rules of the POSIX service, with reparse
// points (symbolic links, junctions) where that has symbolic links and the volume serial number
// and file index where it has the device and inode numbers.
#include "host/local_file_service.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <utility>

#include "host/windows/windows_text.h"

namespace reader {

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The identity of an open file on a disk; false for a device or pipe.
bool IdentityOf(HANDLE file, uint64_t& volume, uint64_t& index, bool& directory) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
    return false;
  }
  volume = info.dwVolumeSerialNumber;
  index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

HANDLE OpenForQuery(const std::wstring& path, bool followLinks) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

}  // namespace

std::string LocalFileService::Resolve(const std::string& name) const {
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  // "C:..." (a drive, absolute or not) and "\..." are outside the base folder.
  const bool absolute = IsSeparator(name.front()) || (name.size() >= 2 && name[1] == ':');
  if (confined_) {
    // A colon names a drive or a file's stream: neither stays inside the base folder.
    if (absolute || name.find(':') != std::string::npos) return {};
    for (size_t start = 0; start <= name.size();) {
      size_t end = start;
      while (end < name.size() && !IsSeparator(name[end])) ++end;
      if (std::string_view(name).substr(start, end - start) == "..") return {};
      start = end + 1;
    }
  }
  if (base_.empty() || absolute) return name;
  return IsSeparator(base_.back()) ? base_ + name : base_ + '\\' + name;
}

bool LocalFileService::Exists(const std::string& name) {
  found_.reset();
  const auto path = Resolve(name);
  if (path.empty()) return false;
  const std::wstring wide = Cp437ToWide(path);
  Found found{.path = path};
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    found.exists = true;
    found.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    HANDLE target = OpenForQuery(wide, true);
    found.target = target != INVALID_HANDLE_VALUE;
    if (found.target) {
      bool directory = false;
      IdentityOf(target, found.device, found.inode, directory);
      CloseHandle(target);
      // A folder is no file that could be overwritten.
      if (directory) return false;
    }
    if (!found.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  }
  found_ = found;
  return found.exists;
}

// Opens the file that is there. After Exists it must be the very file found then, reached the
// same way (through a reparse point only where there was one).
int LocalFileService::OpenExisting(const std::string& path, const Found* found) const {
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (found != nullptr) {
    if (!found->exists || !found->target) return -1;
    if (!found->link) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  }
  HANDLE file =
      CreateFileW(Cp437ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  if (found != nullptr) {
    uint64_t volume = 0, index = 0;
    bool directory = false;
    const bool onDisk = IdentityOf(file, volume, index, directory);
    if (onDisk && (volume != found->device || index != found->inode || directory)) {
      CloseHandle(file);
      return -1;
    }
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
  if (fd < 0) CloseHandle(file);
  return fd;
}

bool LocalFileService::Create(const std::string& name) {
  if (IsOpen()) Close();
  const auto path = Resolve(name);
  std::optional<Found> found = std::exchange(found_, std::nullopt);
  if (found && found->path != path) found.reset();
  if (path.empty()) return false;

  // A new file is ours to erase. An existing one is emptied only when it is a file on a disk;
  // a device the user named is written as it is and never removed.
  bool made = true;
  int fd = -1;
  HANDLE file =
      CreateFileW(Cp437ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (fd < 0) CloseHandle(file);
  } else if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) {
    made = false;
    fd = OpenExisting(path, found ? &*found : nullptr);
  }
  if (fd < 0) return false;
  file = HandleOf(fd);
  uint64_t volume = 0, index = 0;
  bool directory = false;
  const bool regular = IdentityOf(file, volume, index, directory) && !directory;
  if (regular && !made && !SetEndOfFile(file)) {
    _close(fd);
    return false;
  }
  // Through a reparse point, the file to erase is its target.
  erasePath_ = path;
  if (!made && found && found->link) {
    erasePath_.clear();
    wchar_t target[MAX_PATH * 4];
    const DWORD length =
        GetFinalPathNameByHandleW(file, target, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (length > 0 && length < MAX_PATH * 4) erasePath_ = WideToAnsi(target);
  }
  fd_ = fd;
  erasable_ = regular && !erasePath_.empty();
  device_ = volume;
  inode_ = index;
  buffer_.clear();
  return true;
}

bool LocalFileService::Flush() {
  HANDLE file = HandleOf(fd_);
  std::string_view rest = buffer_;
  bool written = true;
  while (!rest.empty()) {
    DWORD done = 0;
    if (!WriteFile(file, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr) ||
        done == 0) {
      written = false;
      break;
    }
    rest.remove_prefix(done);
  }
  buffer_.clear();
  return written;
}

bool LocalFileService::Close() {
  if (!IsOpen()) return false;
  const bool flushed = Flush();
  const bool closed = _close(fd_) == 0;
  fd_ = -1;
  return flushed && closed;
}

void LocalFileService::Erase() {
  if (IsOpen()) {
    buffer_.clear();
    _close(fd_);
    fd_ = -1;
  }
  if (!erasable_) return;
  erasable_ = false;
  // Only the very file that was created or emptied, and only while it is still a plain file
  // under that path (not a reparse point put there since): checked on the handle that deletes.
  const std::wstring wide =
      erasePath_.starts_with("\\\\?\\") ? AnsiToWide(erasePath_) : Cp437ToWide(erasePath_);
  HANDLE file = CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  uint64_t volume = 0, index = 0;
  bool directory = false;
  if (GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
      IdentityOf(file, volume, index, directory) && !directory && volume == device_ &&
      index == inode_) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(file);
}

}  // namespace reader
