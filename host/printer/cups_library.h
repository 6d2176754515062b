#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace reader {

// libcups, loaded at run time the first time a CUPS destination is used, so a reader that never
// prints to CUPS neither loads it nor pays for it. Without libcups (or in a build without the
// CUPS headers) every question gets "no": no destination, not ready, no job.
class CupsLibrary {
 public:
  explicit CupsLibrary(std::string soname = "libcups.so.2");
  ~CupsLibrary();
  CupsLibrary(const CupsLibrary&) = delete;
  CupsLibrary& operator=(const CupsLibrary&) = delete;

  // Loads the library once; true when it and every function needed are there.
  bool Load();
  bool loaded() const { return api_ != nullptr; }

  // The default destination as "NAME" or "NAME/INSTANCE", when CUPS has one.
  std::optional<std::string> DefaultDestination();
  // The destination exists, accepts jobs and is not stopped.
  bool IsReady(const std::string& destination);
  // Hands bytes to the destination as one raw job; false when CUPS refused it.
  bool SubmitRawJob(const std::string& destination, std::string_view bytes,
                    const std::string& title);

 private:
  struct Api;
  std::string soname_;
  bool tried_ = false;
  void* handle_ = nullptr;
  std::unique_ptr<Api> api_;
};

}  // namespace reader
