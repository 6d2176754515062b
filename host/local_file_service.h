#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_service.h"
#include "host/output_wait.h"

namespace reader {

// The send-to-file command's files on the real file system. Names are taken relative to a base
// folder (empty: the current folder). In confined mode an absolute name or a name with a ".."
// component is refused, so every file stays inside the base folder. Bytes are collected in a
// 1024-byte buffer and reach the file in blocks of that size and at the close. A file or pipe
// that takes no bytes is waited on through `wait` (null: a plain wait), never inside a write.
class LocalFileService : public FileService {
 public:
  static constexpr size_t kBufferSize = 1024;

  explicit LocalFileService(std::string base = {}, bool confined = false,
                            OutputWait* wait = nullptr);
  ~LocalFileService() override;
  LocalFileService(const LocalFileService&) = delete;
  LocalFileService& operator=(const LocalFileService&) = delete;

  bool Exists(const std::string& name) override;
  bool Create(const std::string& name) override;
  bool Write(std::string_view bytes) override;
  bool Close() override;
  void Erase() override;
  bool IsOpen() const override { return fd_ >= 0; }

 private:
  // What Exists found under a name.
  struct Found {
    std::string path;
    bool exists = false;
    bool link = false;
    bool target = false;  // the file the name stands for (a link's target) is there
    uint64_t device = 0;  // of that file
    uint64_t inode = 0;
  };

  // The path a name stands for, or empty when the name is refused.
  std::string Resolve(const std::string& name) const;
  int OpenExisting(const std::string& path, const Found* found) const;
  bool Flush();

  std::string base_;
  bool confined_;
  OutputWait* wait_;
  std::optional<Found> found_;  // the last Exists, for the Create that follows it
  int fd_ = -1;
  std::string erasePath_;  // the file itself: a link's target, not the link
  bool erasable_ = false;  // a regular file that Create made or emptied
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  std::string buffer_;
};

}  // namespace reader
