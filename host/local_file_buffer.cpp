// What the send-to-file service does alike on every system: the bytes collected in blocks of
// kBufferSize, each handed to the system's Flush.
#include "host/local_file_service.h"

#include <utility>

namespace reader {

LocalFileService::LocalFileService(std::string base, bool confined, OutputWait* wait)
    : base_(std::move(base)), confined_(confined), wait_(wait) {
  buffer_.reserve(kBufferSize);
}

LocalFileService::~LocalFileService() {
  if (IsOpen()) Close();
}

bool LocalFileService::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  bool ok = true;
  while (!bytes.empty()) {
    const size_t room = kBufferSize - buffer_.size();
    const size_t take = bytes.size() < room ? bytes.size() : room;
    buffer_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (buffer_.size() == kBufferSize && !Flush()) ok = false;
  }
  return ok;
}

}  // namespace reader
