#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace reader {

namespace cups_api {
struct ipp_t;
}

// libcups, loaded at run time the first time a CUPS destination is used, so a reader that never
// prints to CUPS neither loads it nor pays for it. Without libcups every question gets "no": no
// destination, not ready, no job. Each question and each job has a connection of its own, and
// every call on it that waits on the server is bounded by answerLimit, so a server that never
// answers makes a "no", not a hang.
class CupsLibrary {
 public:
  static constexpr std::chrono::milliseconds kAnswerLimit{5000};

  explicit CupsLibrary(std::string soname = "libcups.so.2",
                       std::chrono::milliseconds answerLimit = kAnswerLimit);
  ~CupsLibrary();
  CupsLibrary(const CupsLibrary&) = delete;
  CupsLibrary& operator=(const CupsLibrary&) = delete;

  // Loads the library once; true when it and every function needed are there.
  bool Load();
  bool loaded() const { return api_ != nullptr; }

  // Asked about every 100 ms while a call waits on the server: true ends the wait at once and
  // the call fails. When it is already true as a call starts, only the time limit holds for that
  // call (a run is still handed over while the program ends). Must neither block nor throw.
  void SetStopWaiting(std::function<bool()> stopWaiting);

  // The default destination as "NAME" or "NAME/INSTANCE", when CUPS has one.
  std::optional<std::string> DefaultDestination();
  // The destination exists, accepts jobs and is not stopped.
  bool IsReady(const std::string& destination);
  // Hands bytes to the destination as one raw job; false when CUPS refused it or did not answer.
  bool SubmitRawJob(const std::string& destination, std::string_view bytes,
                    const std::string& title);

 private:
  struct Api;
  class Connection;
  // A request on the queue's URI, or null.
  cups_api::ipp_t* NewPrinterRequest(int operation, const std::string& queue);
  std::string soname_;
  std::chrono::milliseconds answerLimit_;
  std::function<bool()> stopWaiting_;
  bool tried_ = false;
  void* handle_ = nullptr;
  std::unique_ptr<Api> api_;
};

}  // namespace reader
