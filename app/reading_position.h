#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace reader {

// Where a reader stood in a volume: the window's top line and its sideways offset.
struct ReadingPosition {
  uint16_t topLine = 1;
  uint8_t columnOffset = 0;
  bool operator==(const ReadingPosition&) const = default;
};

// The folder of the reader's saved state: $XDG_STATE_HOME/reader, or ~/.local/state/reader
// when XDG_STATE_HOME is unset or unusable. A value is usable when it is an absolute path with
// no ".." component whose position files' names stay within the system's limits, so that
// nothing is made on the way to a folder that cannot be used. Empty when neither is usable,
// with the reason in `problem`.
std::string StateFolder(const char* xdgStateHome, const char* home, std::string& problem);

// The file that keeps the position in this volume image: one per image, named by a hash of all
// its bytes, so that another volume or a rebuilt one with other text has a file of its own.
std::string PositionFileFor(const std::string& stateFolder, std::span<const uint8_t> image);

// The file's text, and the position read back from it. A text that is not exactly what
// FormatPosition writes (a damaged or foreign file) gives nothing.
std::string FormatPosition(ReadingPosition position);
std::optional<ReadingPosition> ParsePosition(std::string_view text);

// The position saved in file; nothing when the file is missing, unreadable, not a regular file
// or damaged.
std::optional<ReadingPosition> LoadPosition(const std::string& file);
// Saves the position atomically (a temporary file renamed over the name, which a link, pipe or
// device there does not redirect), making the folders that are missing (readable by the user
// alone); the file's folder must be the user's own and writable by no one else. False with the
// reason in error on failure.
bool SavePosition(const std::string& file, ReadingPosition position, std::string& error);

}  // namespace reader
