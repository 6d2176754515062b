// The whole-file write built on the halves that each system's atomic_file.cpp has.
#include "host/atomic_file.h"

namespace reader {

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  StagedFile staged;
  return StageFile(path, bytes, staged, error) && CommitStagedFile(staged, error);
}

}  // namespace reader
