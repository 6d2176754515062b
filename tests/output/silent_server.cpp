/*
 * Accepts connections on a Unix socket in a temporary folder and leaves them unanswered, so that a
 * client waits. The constructor opens the socket and starts a thread that collects the accepted
 * descriptors. The destructor wakes that thread through a pipe, joins it and only then closes the
 * descriptors, since the list has no lock.
 */
#include "tests/output/silent_server.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace reader::testing_support {

SilentServer::SilentServer() {
  char pattern[] = "/tmp/reader-silent-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  folder_ = pattern;
  socket_ = folder_ / "cups.sock";
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The zeroed structure and the length less one keep the path terminated.
  std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || pipe(stopPipe_) != 0) {
    throw std::runtime_error("cannot listen on " + socket_.string());
  }
  acceptor_ = std::thread([this] {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      // Checked before accepting, so waiting clients cannot delay the stop.
      if (fds[1].revents != 0) return;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) accepted_.push_back(client);
    }
  });
}

SilentServer::~SilentServer() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(stopPipe_[1], &byte, 1);
  acceptor_.join();
  for (const int client : accepted_) close(client);
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace reader::testing_support
