#include "app/reading_position.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "host/atomic_file.h"

namespace reader {

namespace {

constexpr std::string_view kHeading = "reader position\n";
constexpr size_t kLongestFile = 64;         // a saved position is far shorter
constexpr uint8_t kLastColumnOffset = 193;  // Tab's limit
// The longest path and file name the system takes (Linux's PATH_MAX less its end, NAME_MAX).
constexpr size_t kLongestPath = 4095;
constexpr size_t kLongestName = 255;

// FNV-1a, 64 bits: the same image always gives the same name, on every build of the reader.
uint64_t ImageHash(std::span<const uint8_t> image) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const uint8_t byte : image) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// "NAME VALUE\n" at the front of text, with VALUE decimal digits in first..last; text moves past
// it.
std::optional<unsigned> TakeField(std::string_view& text, std::string_view name, unsigned first,
                                  unsigned last) {
  if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != ' ') {
    return std::nullopt;
  }
  text.remove_prefix(name.size() + 1);
  const size_t end = text.find('\n');
  if (end == std::string_view::npos || end == 0 || end > 5) return std::nullopt;
  unsigned value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + end, value);
  if (ec != std::errc() || ptr != text.data() + end || value < first || value > last) {
    return std::nullopt;
  }
  text.remove_prefix(end + 1);
  return value;
}

// folder/name, with one slash between them.
std::string Joined(std::string folder, std::string_view name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += name;
  return folder;
}

// Why a variable's value cannot lead to the state folder `folder` made from it; empty when it
// can.
std::string FolderProblem(std::string_view variable, std::string_view value,
                          const std::string& folder) {
  const std::string name(variable);
  if (value.empty() || value.front() != '/') return name + " is not an absolute path";
  // The position file's name in the folder: the hash and ".position".
  constexpr size_t kFileNameLength = 16 + 9;
  if (folder.size() + 1 + kFileNameLength > kLongestPath) return name + " is too long";
  for (size_t start = 0; start < folder.size();) {
    const size_t end = std::min(folder.find('/', start), folder.size());
    const std::string_view component = std::string_view(folder).substr(start, end - start);
    if (component == "..") return name + " has a \"..\" component";
    if (component.size() > kLongestName) return name + " has a folder name that is too long";
    start = end + 1;
  }
  return {};
}

}  // namespace

// Names are built as strings, not std::filesystem::path, whose code every start would map.
std::string StateFolder(const char* xdgStateHome, const char* home, std::string& problem) {
  problem.clear();
  if (xdgStateHome != nullptr && xdgStateHome[0] != '\0') {
    std::string folder = Joined(xdgStateHome, "reader");
    problem = FolderProblem("XDG_STATE_HOME", xdgStateHome, folder);
    if (problem.empty()) return folder;
  }
  if (home == nullptr || home[0] == '\0') {
    problem = problem.empty() ? "neither XDG_STATE_HOME nor HOME is set"
                              : problem + " and HOME is not set";
    return {};
  }
  std::string folder = Joined(home, ".local/state/reader");
  problem = FolderProblem("HOME", home, folder);
  if (!problem.empty()) return {};
  return folder;
}

std::string PositionFileFor(const std::string& stateFolder, std::span<const uint8_t> image) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.position",
                static_cast<unsigned long long>(ImageHash(image)));
  return Joined(stateFolder, name);
}

std::string FormatPosition(ReadingPosition position) {
  std::string text(kHeading);
  text += "line " + std::to_string(position.topLine) + "\n";
  text += "column " + std::to_string(position.columnOffset) + "\n";
  return text;
}

std::optional<ReadingPosition> ParsePosition(std::string_view text) {
  if (!text.starts_with(kHeading)) return std::nullopt;
  text.remove_prefix(kHeading.size());
  const std::optional<unsigned> line = TakeField(text, "line", 1, UINT16_MAX);
  if (!line) return std::nullopt;
  const std::optional<unsigned> column = TakeField(text, "column", 0, kLastColumnOffset);
  if (!column || !text.empty()) return std::nullopt;
  return ReadingPosition{static_cast<uint16_t>(*line), static_cast<uint8_t>(*column)};
}

std::optional<ReadingPosition> LoadPosition(const std::string& file) {
  const std::optional<std::string> text = ReadSmallFile(file, kLongestFile);
  if (!text) return std::nullopt;
  return ParsePosition(*text);
}

bool SavePosition(const std::string& file, ReadingPosition position, std::string& error) {
  const std::string text = FormatPosition(position);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return WritePrivateFileAtomically(file, std::span(bytes, text.size()), error);
}

}  // namespace reader
