#pragma once

#include <filesystem>
#include <thread>
#include <vector>

namespace reader::testing_support {

// A server on a Unix socket of its own that accepts every connection and never reads or answers
// (a CUPS server that hangs), until it is destroyed.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  const std::filesystem::path& socketPath() const { return socket_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::vector<int> accepted_;
  std::thread acceptor_;
};

}  // namespace reader::testing_support
