#include "host/printer/cups_library.h"

#include <dlfcn.h>

#include <utility>

#ifdef READER_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace reader {

namespace {

// "NAME/INSTANCE" or "NAME".
[[maybe_unused]] std::pair<std::string, std::string> SplitDestination(
    const std::string& destination) {
  const size_t slash = destination.find('/');
  if (slash == std::string::npos) return {destination, {}};
  return {destination.substr(0, slash), destination.substr(slash + 1)};
}

}  // namespace

#ifdef READER_HAVE_CUPS

struct CupsLibrary::Api {
  decltype(&cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsGetOption) getOption = nullptr;
  decltype(&cupsCreateJob) createJob = nullptr;
  decltype(&cupsStartDocument) startDocument = nullptr;
  decltype(&cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&cupsFinishDocument) finishDocument = nullptr;
  decltype(&cupsCancelJob) cancelJob = nullptr;
};

namespace {

template <typename F>
bool Resolve(void* handle, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

bool CupsLibrary::Load() {
  if (tried_) return api_ != nullptr;
  tried_ = true;
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) return false;
  auto api = std::make_unique<Api>();
  const bool all = Resolve(handle_, "cupsGetNamedDest", api->getNamedDest) &&
                   Resolve(handle_, "cupsFreeDests", api->freeDests) &&
                   Resolve(handle_, "cupsGetOption", api->getOption) &&
                   Resolve(handle_, "cupsCreateJob", api->createJob) &&
                   Resolve(handle_, "cupsStartDocument", api->startDocument) &&
                   Resolve(handle_, "cupsWriteRequestData", api->writeRequestData) &&
                   Resolve(handle_, "cupsFinishDocument", api->finishDocument) &&
                   Resolve(handle_, "cupsCancelJob", api->cancelJob);
  if (!all) {
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  api_ = std::move(api);
  return true;
}

std::optional<std::string> CupsLibrary::DefaultDestination() {
  if (!Load()) return std::nullopt;
  cups_dest_t* dest = api_->getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return std::nullopt;
  std::string name = dest->name != nullptr ? dest->name : "";
  if (dest->instance != nullptr && dest->instance[0] != '\0') {
    name.push_back('/');
    name.append(dest->instance);
  }
  api_->freeDests(1, dest);
  if (name.empty()) return std::nullopt;
  return name;
}

bool CupsLibrary::IsReady(const std::string& destination) {
  if (!Load()) return false;
  const auto [name, instance] = SplitDestination(destination);
  if (name.empty()) return false;
  cups_dest_t* dest = api_->getNamedDest(CUPS_HTTP_DEFAULT, name.c_str(),
                                         instance.empty() ? nullptr : instance.c_str());
  if (dest == nullptr) return false;
  const char* accepting =
      api_->getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char* state = api_->getOption("printer-state", dest->num_options, dest->options);
  // IPP printer-state 5 is "stopped".
  const bool ready = (accepting == nullptr || std::string_view(accepting) == "true") &&
                     (state == nullptr || std::string_view(state) != "5");
  api_->freeDests(1, dest);
  return ready;
}

bool CupsLibrary::SubmitRawJob(const std::string& destination, std::string_view bytes,
                               const std::string& title) {
  if (!Load()) return false;
  const std::string name = SplitDestination(destination).first;
  const int job = api_->createJob(CUPS_HTTP_DEFAULT, name.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) return false;
  if (api_->startDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, title.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
    api_->cancelJob(name.c_str(), job);
    return false;
  }
  bool written = true;
  while (written && !bytes.empty()) {
    const size_t chunk = bytes.size() < 65536 ? bytes.size() : 65536;
    written =
        api_->writeRequestData(CUPS_HTTP_DEFAULT, bytes.data(), chunk) == HTTP_STATUS_CONTINUE;
    bytes.remove_prefix(chunk);
  }
  const bool finished = api_->finishDocument(CUPS_HTTP_DEFAULT, name.c_str()) == IPP_STATUS_OK;
  return written && finished;
}

#else  // built without the CUPS headers: CUPS is never there

struct CupsLibrary::Api {};

bool CupsLibrary::Load() {
  tried_ = true;
  return false;
}
std::optional<std::string> CupsLibrary::DefaultDestination() {
  return std::nullopt;
}
bool CupsLibrary::IsReady(const std::string&) {
  return false;
}
bool CupsLibrary::SubmitRawJob(const std::string&, std::string_view, const std::string&) {
  return false;
}

#endif

CupsLibrary::CupsLibrary(std::string soname) : soname_(std::move(soname)) {}

// libcups stays loaded once loaded: it keeps per-thread data whose clean-up code must outlive
// every thread.
CupsLibrary::~CupsLibrary() = default;

}  // namespace reader
