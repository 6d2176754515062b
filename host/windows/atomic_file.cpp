// Files written whole or not at all on Windows: a temporary file beside the target, replaced
// into place with MoveFileExW. A reparse point is followed (its target is replaced).
#include "host/atomic_file.h"

#include <windows.h>

#include <string_view>

#include "host/windows/windows_text.h"

namespace reader {

namespace {

// The code is fetched before FormatMessageW runs, since that call can set a new last error. The
// system ends its texts with a full stop and a line break, which the loop strips so that callers
// can build the text into a longer message. With no text for code 5 the result is "error 5".
std::string LastError() {
  wchar_t text[256];
  const DWORD code = GetLastError();
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, 256, nullptr);
  while (length > 0 &&
         (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(code);
  return WideToAnsi(std::wstring_view(text, length));
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The file a path stands for, reparse points followed; the path itself when it is no link.
std::string FollowLinks(const std::string& path) {
  const std::wstring wide = AnsiToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  // Access 0 asks for no data, only a handle to query. Without FILE_FLAG_OPEN_REPARSE_POINT the
  // open goes through the link to its target, and FILE_FLAG_BACKUP_SEMANTICS lets it succeed on a
  // folder too.
  HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  wchar_t target[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(file, target, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  // A length of the buffer's size or more is the room needed, with no usable name in the buffer,
  // so the given path stands.
  if (length == 0 || length >= MAX_PATH * 4) return path;
  return WideToAnsi(std::wstring_view(target, length));
}

// Writes the temporary file beside staged.path (which names the file itself, links followed or
// not).
bool StageAt(std::span<const uint8_t> bytes, StagedFile& staged, std::string& error) {
  // CREATE_NEW fails on a name already taken, so another file is never overwritten. Each new
  // attempt shifts the number in the name; attempts 0 to 99 may go on to the next, and the 101st
  // failure is reported.
  for (unsigned attempt = 0;; ++attempt) {
    staged.temporary = staged.path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount() + attempt);
    HANDLE file = CreateFileW(AnsiToWide(staged.temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS && attempt < 100) continue;
      error = LastError();
      // The empty name keeps DiscardStagedFile from deleting a file this call did not create.
      staged.temporary.clear();
      return false;
    }
    bool written = true;
    size_t done = 0;
    while (written && done < bytes.size()) {
      DWORD wrote = 0;
      written = WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                          &wrote, nullptr) != 0 &&
                wrote > 0;
      done += wrote;
    }
    // The bytes are flushed to the disk before the caller can move the file over the target.
    if (written) written = FlushFileBuffers(file) != 0;
    if (!written) error = LastError();
    // The handle shares nothing, so it must be closed before DiscardStagedFile can delete the
    // file; the error text is taken first, while the last error is still that of the write.
    CloseHandle(file);
    if (!written) {
      DiscardStagedFile(staged);
      return false;
    }
    return true;
  }
}

}  // namespace

bool StageFile(const std::string& givenPath, std::span<const uint8_t> bytes, StagedFile& staged,
               std::string& error) {
  // With the link resolved here, the temporary file lies in the target's own folder and the later
  // move leaves the link in place. The target keeps its old content until CommitStagedFile.
  staged = {FollowLinks(givenPath), {}};
  return StageAt(bytes, staged, error);
}

// The name itself is replaced: a reparse point there is not followed. The folder under
// %LOCALAPPDATA% is the user's own by the system's rules.
bool WritePrivateFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& error) {
  if (!MakeFoldersOf(path, error)) return false;
  StagedFile staged{path, {}};
  if (!StageAt(bytes, staged, error) || !CommitStagedFile(staged, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool CommitStagedFile(const StagedFile& staged, std::string& error) {
  if (staged.temporary.empty()) return true;
  if (MoveFileExW(AnsiToWide(staged.temporary).c_str(), AnsiToWide(staged.path).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // Read before the discard, whose DeleteFileW can change the last error.
  error = LastError();
  DiscardStagedFile(staged);
  return false;
}

void DiscardStagedFile(const StagedFile& staged) {
  if (!staged.temporary.empty()) DeleteFileW(AnsiToWide(staged.temporary).c_str());
}

bool MakeFoldersOf(const std::string& file, std::string& error) {
  // From after the drive ("C:\") or the share ("\\server\share\"), each folder in turn.
  size_t start = file.size() >= 2 && file[1] == ':' ? 3 : 1;
  // A folder is made at the separator that ends it, so the file's own name is never made one:
  // "C:\a\b\f.txt" gives "C:\a" at k = 4 and "C:\a\b" at k = 6. Doubled separators count once.
  for (size_t k = start; k < file.size(); ++k) {
    if (!IsSeparator(file[k]) || IsSeparator(file[k - 1])) continue;
    const std::string path = file.substr(0, k);
    if (!CreateDirectoryW(AnsiToWide(path).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_ACCESS_DENIED) {
      error = path + ": " + LastError();
      return false;
    }
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path, size_t longest) {
  HANDLE file =
      CreateFileW(AnsiToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // One byte more than allowed shows a file that is too long: with longest 10, an 11-byte file
  // fills all 11 and is refused, a 10-byte one is returned. An empty file gives an empty string,
  // not nullopt.
  std::string bytes(longest + 1, '\0');
  DWORD length = 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const bool read =
      regular && ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &length, nullptr);
  CloseHandle(file);
  if (!read || length > longest) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace reader
