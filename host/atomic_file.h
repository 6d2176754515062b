#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace reader {

// Writes the bytes to a temporary file beside `path` and renames it into place, so that a
// failed write leaves no partial file and an existing file as it was. A link is followed (the
// link stays, its file is replaced); a device or pipe is written directly, never replaced. The
// file keeps the mode of the file it replaces (without set-user or set-group bits), a new one
// gets what the umask allows. The folder is synced after the rename, so that the new name
// outlasts a power loss. A link that another user owns in a sticky, world-writable folder is
// not followed (the kernel's protected_symlinks rule). On failure returns false with what went
// wrong in `error`.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);

// Writes a file of the user's own state (the saved position), whole or not at all, so that no
// one else can steer the write: the folders that are missing are made (readable by the user
// alone), and the file's folder must then be no link, owned by this user and writable by no
// one else. The temporary file is made in that folder without following a link and renamed
// over the name, so that a link, pipe or device at the name is replaced, never written through
// or waited on. The file keeps the permissions of the regular file it replaces (without
// set-user or set-group bits); a new one gets what the umask allows. On failure returns false
// with what went wrong in `error`.
bool WritePrivateFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& error);

// The two halves of WriteFileAtomically: StageFile writes the temporary file (or the device),
// CommitStagedFile renames it into place and syncs its folder, DiscardStagedFile removes it.
struct StagedFile {
  std::string path;       // the file to replace, links followed
  std::string temporary;  // empty when there is nothing to rename (a device, a pipe)
};
bool StageFile(const std::string& path, std::span<const uint8_t> bytes, StagedFile& staged,
               std::string& error);
bool CommitStagedFile(const StagedFile& staged, std::string& error);
void DiscardStagedFile(const StagedFile& staged);

// Makes the folder that holds file and those above it that are missing, each readable by the
// user alone. False with the folder and the cause in `error`.
bool MakeFoldersOf(const std::string& file, std::string& error);

// The bytes of a regular file of at most `longest` bytes. Nothing when the file is missing,
// unreadable, longer, or no regular file (a pipe or device put in its place is not waited on;
// a symbolic link in its place is not followed).
std::optional<std::string> ReadSmallFile(const std::string& path, size_t longest);

}  // namespace reader
