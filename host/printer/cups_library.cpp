/*
 * Asks a print server about queues and sends it raw jobs through libcups, which is loaded at run
 * time, so that a system without the library gets negative answers instead of a program that
 * cannot start. The default-queue question, the ready test and the job each go through Load first
 * and then open a connection of their own, closed on return. Calls that may wait take their handle
 * from Connection::Call(), which restarts the time limit; while the server is silent, the library
 * calls back to learn whether to wait on.
 */
#include "host/printer/cups_library.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/socket.h>

#include <utility>

#include "host/printer/cups_api.h"

namespace reader {

using namespace cups_api;

// Load publishes this table only when every entry was found, so code that runs after a successful
// Load calls through it without null checks.
struct CupsLibrary::Api {
  cupsServer_t server = nullptr;
  cupsUser_t user = nullptr;
  ippPort_t port = nullptr;
  cupsEncryption_t encryption = nullptr;
  httpConnect2_t connect = nullptr;
  httpSetTimeout_t setTimeout = nullptr;
  httpClose_t close = nullptr;
  httpAssembleURIf_t assembleUri = nullptr;
  cupsGetNamedDest_t getNamedDest = nullptr;
  cupsFreeDests_t freeDests = nullptr;
  ippNewRequest_t newRequest = nullptr;
  ippAddString_t addString = nullptr;
  ippAddStrings_t addStrings = nullptr;
  cupsDoRequest_t doRequest = nullptr;
  ippGetStatusCode_t statusCode = nullptr;
  ippFindAttribute_t findAttribute = nullptr;
  ippGetBoolean_t getBoolean = nullptr;
  ippGetInteger_t getInteger = nullptr;
  ippDelete_t deleteIpp = nullptr;
  cupsStartDocument_t startDocument = nullptr;
  cupsWriteRequestData_t writeRequestData = nullptr;
  cupsFinishDocument_t finishDocument = nullptr;
  cupsCancelJob2_t cancelJob = nullptr;
};

namespace {

// How long one wait on the server lasts before the time limit and the stop request are looked
// at again.
constexpr double kWaitStepSeconds = 0.1;

// "NAME/INSTANCE" or "NAME".
std::pair<std::string, std::string> SplitDestination(const std::string& destination) {
  // The first slash divides: "lp/draft/x" gives "lp" and "draft/x". Without a slash the instance
  // is empty.
  const size_t slash = destination.find('/');
  if (slash == std::string::npos) return {destination, {}};
  return {destination.substr(0, slash), destination.substr(slash + 1)};
}

// Accepts the whole successful range, 0x0000 to 0x01FF, so an answer such as 0x0001 counts as
// success too.
bool Succeeded(ipp_status_t status) {
  return status >= IPP_STATUS_OK && status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

// F is deduced from the table entry passed in, so the symbol name must belong to that entry's
// type; the cast cannot detect a mismatch.
template <typename F>
bool Resolve(void* handle, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

// The bound of the call under way on a connection.
struct CallBound {
  std::chrono::steady_clock::time_point deadline;
  // Points at the library object's function, and must be set before Start, which dereferences it.
  // The function itself may be empty, meaning that nobody can ask to stop.
  const std::function<bool()>* stopWaiting = nullptr;
  bool stopAlreadyAsked = false;

  void Start(std::chrono::milliseconds limit) {
    deadline = std::chrono::steady_clock::now() + limit;
    // Remembers a request that was pending before the call began. Such a call still runs up to its
    // deadline; only a request that first appears during the call cuts it short. Without this,
    // cancelling a job after a stop request would be given up at the first silent wait.
    stopAlreadyAsked = *stopWaiting && (*stopWaiting)();
  }
  bool KeepWaiting() const noexcept {
    // The deadline comes first, so it holds whatever the stop function would say.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    return stopAlreadyAsked || !*stopWaiting || !(*stopWaiting)();
  }
  int RemainingMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A limit that has run out, or has less than a millisecond left, becomes 1, so the result is
    // always a positive timeout.
    return left.count() > 0 ? static_cast<int>(left.count()) : 1;
  }
};

// Has the C linkage and signature of the library's timeout callback; the user data is the
// connection's CallBound.
extern "C" int KeepWaitingOnServer(http_t*, void* bound) {
  return static_cast<const CallBound*>(bound)->KeepWaiting() ? 1 : 0;
}

}  // namespace

// A connection to the server for one question or one job; Call() starts the bound of the next
// library call on it.
class CupsLibrary::Connection {
 public:
  // Needs a successful Load, since it dereferences api_. The stop function is set before Call()
  // uses it. Connecting is bounded by the remaining time alone, as the callback can be installed
  // only once there is a connection.
  explicit Connection(CupsLibrary& cups) : cups_(cups), api_(*cups.api_) {
    bound_.stopWaiting = &cups.stopWaiting_;
    Call();
    http_ = api_.connect(api_.server(), api_.port(), nullptr, AF_UNSPEC, api_.encryption(), 1,
                         bound_.RemainingMs(), nullptr);
    if (http_ != nullptr) api_.setTimeout(http_, kWaitStepSeconds, KeepWaitingOnServer, &bound_);
  }
  ~Connection() {
    if (http_ != nullptr) api_.close(http_);
  }
  // The library holds the address of bound_, and the destructor closes http_, so a copy would
  // leave a wrong address and close the handle twice.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool open() const { return http_ != nullptr; }
  // The limit applies to one library call, not to the whole job: a document sent in three chunks
  // gets a fresh limit for each.
  http_t* Call() {
    bound_.Start(cups_.answerLimit_);
    return http_;
  }

 private:
  CupsLibrary& cups_;
  const Api& api_;
  CallBound bound_;
  http_t* http_ = nullptr;
};

bool CupsLibrary::Load() {
  // A failed attempt is remembered as well, so the library is looked for once per object.
  if (tried_) return api_ != nullptr;
  tried_ = true;
  // A program linked statically has no program interpreter (no AT_BASE) and so no loader that
  // could bring in a shared library: there CUPS is not ready, and devices and files still work.
  if (getauxval(AT_BASE) == 0) return false;
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) return false;
  // Filled aside and moved into api_ only when complete, because a non-null api_ is what later
  // calls take as proof of a usable library.
  auto api = std::make_unique<Api>();
  const bool all = Resolve(handle_, "cupsServer", api->server) &&
                   Resolve(handle_, "cupsUser", api->user) &&
                   Resolve(handle_, "ippPort", api->port) &&
                   Resolve(handle_, "cupsEncryption", api->encryption) &&
                   Resolve(handle_, "httpConnect2", api->connect) &&
                   Resolve(handle_, "httpSetTimeout", api->setTimeout) &&
                   Resolve(handle_, "httpClose", api->close) &&
                   Resolve(handle_, "httpAssembleURIf", api->assembleUri) &&
                   Resolve(handle_, "cupsGetNamedDest", api->getNamedDest) &&
                   Resolve(handle_, "cupsFreeDests", api->freeDests) &&
                   Resolve(handle_, "ippNewRequest", api->newRequest) &&
                   Resolve(handle_, "ippAddString", api->addString) &&
                   Resolve(handle_, "ippAddStrings", api->addStrings) &&
                   Resolve(handle_, "cupsDoRequest", api->doRequest) &&
                   Resolve(handle_, "ippGetStatusCode", api->statusCode) &&
                   Resolve(handle_, "ippFindAttribute", api->findAttribute) &&
                   Resolve(handle_, "ippGetBoolean", api->getBoolean) &&
                   Resolve(handle_, "ippGetInteger", api->getInteger) &&
                   Resolve(handle_, "ippDelete", api->deleteIpp) &&
                   Resolve(handle_, "cupsStartDocument", api->startDocument) &&
                   Resolve(handle_, "cupsWriteRequestData", api->writeRequestData) &&
                   Resolve(handle_, "cupsFinishDocument", api->finishDocument) &&
                   Resolve(handle_, "cupsCancelJob2", api->cancelJob);
  // One missing function rejects the library. It can be unloaded here because none of its
  // functions has been called yet.
  if (!all) {
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  api_ = std::move(api);
  return true;
}

void CupsLibrary::SetStopWaiting(std::function<bool()> stopWaiting) {
  stopWaiting_ = std::move(stopWaiting);
}

std::optional<std::string> CupsLibrary::DefaultDestination() {
  if (!Load()) return std::nullopt;
  Connection connection(*this);
  if (!connection.open()) return std::nullopt;
  cups_dest_t* dest = api_->getNamedDest(connection.Call(), nullptr, nullptr);
  if (dest == nullptr) return std::nullopt;
  std::string name = dest->name != nullptr ? dest->name : "";
  if (dest->instance != nullptr && dest->instance[0] != '\0') {
    name.push_back('/');
    name.append(dest->instance);
  }
  // Frees the strings of the destination as well, so the name and instance had to be copied out
  // before.
  api_->freeDests(1, dest);
  if (name.empty()) return std::nullopt;
  return name;
}

// Queues are asked directly (Get-Printer-Attributes, Create-Job), not through the library's
// destination list, which looks for printers on the network too and then waits on the server
// without a bound.
ipp_t* CupsLibrary::NewPrinterRequest(int operation, const std::string& queue) {
  char uri[1024];
  // Full coding escapes characters a URI cannot hold, so a queue named "a b" becomes
  // "/printers/a%20b".
  api_->assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", api_->port(),
                    "/printers/%s", queue.c_str());
  ipp_t* request = api_->newRequest(operation);
  if (request != nullptr) {
    api_->addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  }
  return request;
}

// Asks about the queue only; an instance in the destination is dropped.
bool CupsLibrary::IsReady(const std::string& destination) {
  if (!Load()) return false;
  const std::string name = SplitDestination(destination).first;
  if (name.empty()) return false;
  Connection connection(*this);
  if (!connection.open()) return false;
  ipp_t* request = NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  if (request == nullptr) return false;
  const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state"};
  api_->addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                   wanted);
  // The request is freed by this call even when no response comes, so only the response is left to
  // delete.
  ipp_t* response = api_->doRequest(connection.Call(), request, "/");
  if (response == nullptr) return false;
  bool ready = Succeeded(api_->statusCode(response));
  if (ready) {
    ipp_attribute_t* accepting =
        api_->findAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* state = api_->findAttribute(response, "printer-state", IPP_TAG_ENUM);
    // An attribute the server left out does not count against the printer: only an explicit
    // refusal of jobs or the stopped state makes it not ready.
    ready = (accepting == nullptr || api_->getBoolean(accepting, 0) != 0) &&
            (state == nullptr || api_->getInteger(state, 0) != IPP_PSTATE_STOPPED);
  }
  api_->deleteIpp(response);
  return ready;
}

// Works in two steps: Create-Job yields a job number, then the bytes are sent as that job's single
// document. True means that every chunk was taken and the server accepted the finished document.
bool CupsLibrary::SubmitRawJob(const std::string& destination, std::string_view bytes,
                               const std::string& title) {
  if (!Load()) return false;
  const std::string name = SplitDestination(destination).first;
  Connection connection(*this);
  if (!connection.open()) return false;
  ipp_t* request = NewPrinterRequest(IPP_OP_CREATE_JOB, name);
  if (request == nullptr) return false;
  api_->addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                  api_->user());
  api_->addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ipp_t* response = api_->doRequest(connection.Call(), request, "/");
  if (response == nullptr) return false;
  // Stays 0 when the server refuses or its answer has no job-id, and the test below ends all these
  // cases alike.
  int job = 0;
  if (Succeeded(api_->statusCode(response))) {
    ipp_attribute_t* id = api_->findAttribute(response, "job-id", IPP_TAG_INTEGER);
    if (id != nullptr) job = api_->getInteger(id, 0);
  }
  api_->deleteIpp(response);
  if (job <= 0) return false;
  if (api_->startDocument(connection.Call(), name.c_str(), job, title.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
    // The job already exists on the server at this point, so it is cancelled rather than left
    // there without a document.
    api_->cancelJob(connection.Call(), name.c_str(), job, 0);
    return false;
  }
  bool written = true;
  while (written && !bytes.empty()) {
    // 150000 bytes go out as 65536, 65536 and 18928. Empty input skips the loop and sends an empty
    // document.
    const size_t chunk = bytes.size() < 65536 ? bytes.size() : 65536;
    written =
        api_->writeRequestData(connection.Call(), bytes.data(), chunk) == HTTP_STATUS_CONTINUE;
    bytes.remove_prefix(chunk);
  }
  // Runs after a failed write too, since it ends the document begun above; the result is still
  // false then.
  const bool finished = Succeeded(api_->finishDocument(connection.Call(), name.c_str()));
  return written && finished;
}

// Only stores its settings; the library is loaded by the first question or job.
CupsLibrary::CupsLibrary(std::string soname, std::chrono::milliseconds answerLimit)
    : soname_(std::move(soname)), answerLimit_(answerLimit) {}

// libcups stays loaded once loaded: it keeps per-thread data whose clean-up code must outlive
// every thread.
CupsLibrary::~CupsLibrary() = default;

}  // namespace reader
