#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace reader::testing_support {

// A cupsd of the test's own: a private configuration, folders and Unix socket, with a capture
// backend that keeps each job's bytes in a file of its own. Needs root and the cups packages;
// Start() says why it cannot run otherwise. The clients (and libcups) find it through
// CUPS_SERVER, which Start() sets.
class PrivateCups {
 public:
  PrivateCups() = default;
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Empty when the scheduler runs; otherwise the reason it cannot: the machine lacks something
  // (root, a package), or a step of the set-up failed (setUpFault()).
  std::string Start();
  bool setUpFault() const { return setUpFault_; }
  void Stop();

  // A raw queue on the capture backend, enabled and accepting jobs.
  bool AddRawQueue(const std::string& name);
  bool SetDefault(const std::string& name);
  // Runs a CUPS client tool (lpstat, cupsdisable, ...) against this scheduler; its exit code.
  int Run(const std::vector<std::string>& argv, std::string* output = nullptr) const;

  // The bytes of every job the queue printed, in job order.
  std::vector<std::string> CapturedJobs(const std::string& queue) const;
  // Jobs not yet completed (lpstat -o), one line each.
  std::string OpenJobs() const;
  // Waits until every job has completed (the capture files are then whole).
  bool WaitForJobsDone() const;

  const std::filesystem::path& folder() const { return folder_; }
  std::string ErrorLog() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
  bool setUpFault_ = false;
};

// The scheduler of this test process, started at the first call (libcups keeps talking to the
// server it first reached, so a process has one). Null, with the reason in why, when it cannot
// run; setUpFault then tells a failed set-up (a test fails) from a missing part (it is skipped).
PrivateCups* SharedPrivateCups(std::string* why, bool* setUpFault = nullptr);

}  // namespace reader::testing_support
