// The whole-file writes built on the halves that each system's atomic_file.cpp has.
#include "host/atomic_file.h"

namespace reader {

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
