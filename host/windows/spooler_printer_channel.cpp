#include "host/windows/spooler_printer_channel.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/printer/make_printer_channel.h"
#include "host/windows/windows_text.h"

namespace reader {

namespace {

// How long one step of a device write that is not done waits on the write alone, before the
// keys and the signals are looked at.
constexpr DWORD kWaitStepMs = 20;

class SystemSpooler : public Spooler {
 public:
  std::optional<std::string> DefaultPrinter() override {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return std::nullopt;
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return std::nullopt;
    name.resize(size > 0 ? size - 1 : 0);
    return WideToAnsi(name);
  }

  std::optional<uint32_t> Status(const std::string& printer) override {
    std::wstring name = AnsiToWide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return std::nullopt;
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed > 0 ? needed : 1);
    std::optional<uint32_t> status;
    if (needed > 0 && GetPrinterW(handle, 2, info.data(), needed, &needed)) {
      const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
      status = printerInfo->Status;
      if ((printerInfo->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0) {
        *status |= PRINTER_STATUS_OFFLINE;
      }
    }
    ClosePrinter(handle);
    return status;
  }

  bool PrintRawJob(const std::string& printer, std::string_view bytes) override {
    std::wstring name = AnsiToWide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return false;
    wchar_t document[] = L"reader";
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W doc{document, nullptr, datatype};
    bool taken = StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&doc)) != 0;
    if (taken) {
      taken = StartPagePrinter(handle) != 0;
      size_t done = 0;
      while (taken && done < bytes.size()) {
        DWORD wrote = 0;
        taken = WritePrinter(handle, const_cast<char*>(bytes.data() + done),
                             static_cast<DWORD>(bytes.size() - done), &wrote) != 0 &&
                wrote > 0;
        done += wrote;
      }
      taken = EndPagePrinter(handle) != 0 && taken;
      taken = EndDocPrinter(handle) != 0 && taken;
    }
    ClosePrinter(handle);
    return taken;
  }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::toupper(static_cast<unsigned char>(a[k])) !=
        std::toupper(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<Spooler> MakeSystemSpooler() {
  return std::make_unique<SystemSpooler>();
}

SpoolerPrinterChannel::SpoolerPrinterChannel(std::string printer, std::unique_ptr<Spooler> spooler)
    : printer_(std::move(printer)), spooler_(std::move(spooler)) {}

bool SpoolerPrinterChannel::StatusReady(uint32_t status) {
  // Busy or printing (another job) still takes a job; a fault or a stop does not.
  constexpr uint32_t kFaults =
      PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_PENDING_DELETION |
      PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_MANUAL_FEED |
      PRINTER_STATUS_PAPER_PROBLEM | PRINTER_STATUS_OFFLINE | PRINTER_STATUS_OUTPUT_BIN_FULL |
      PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_NO_TONER | PRINTER_STATUS_USER_INTERVENTION |
      PRINTER_STATUS_OUT_OF_MEMORY | PRINTER_STATUS_DOOR_OPEN | PRINTER_STATUS_SERVER_UNKNOWN |
      PRINTER_STATUS_POWER_SAVE;
  return (status & kFaults) == 0;
}

std::optional<std::string> SpoolerPrinterChannel::Printer() {
  if (!printer_.empty()) return printer_;
  return spooler_->DefaultPrinter();
}

bool SpoolerPrinterChannel::IsReady() {
  const std::optional<std::string> printer = Printer();
  if (!printer) return false;
  const std::optional<uint32_t> status = spooler_->Status(*printer);
  return status && StatusReady(*status);
}

bool SpoolerPrinterChannel::Write(std::string_view bytes) {
  run_.append(bytes);
  return true;
}

void SpoolerPrinterChannel::EndRun() {
  std::string run = std::move(run_);
  run_.clear();
  if (run.empty()) return;
  const std::optional<std::string> printer = Printer();
  lastRunTaken_ = printer && spooler_->PrintRawJob(*printer, run);
}

bool DevicePrinterChannel::IsDeviceName(std::string_view name) {
  if (name.starts_with("\\\\.\\")) return true;
  if (name.ends_with(":")) name.remove_suffix(1);
  if (EqualsIgnoringCase(name, "PRN") || EqualsIgnoringCase(name, "AUX")) return true;
  return name.size() == 4 &&
         (EqualsIgnoringCase(name.substr(0, 3), "LPT") ||
          EqualsIgnoringCase(name.substr(0, 3), "COM")) &&
         name[3] >= '1' && name[3] <= '9';
}

DevicePrinterChannel::DevicePrinterChannel(std::string path) : path_(std::move(path)) {
  if (path_.ends_with(":") && IsDeviceName(path_)) path_.pop_back();
}

DevicePrinterChannel::~DevicePrinterChannel() {
  EndRun();
  if (written_ != nullptr) CloseHandle(static_cast<HANDLE>(written_));
}

bool DevicePrinterChannel::IsReady() {
  const std::wstring wide =
      AnsiToWide(IsDeviceName(path_) && !path_.starts_with("\\\\.\\") ? "\\\\.\\" + path_ : path_);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  if (IsDeviceName(path_) || GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  // A file that the first byte printed creates: its folder must be there.
  const size_t slash = path_.find_last_of("/\\");
  if (slash == std::string::npos) return true;
  const DWORD attributes = GetFileAttributesW(AnsiToWide(path_.substr(0, slash + 1)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DevicePrinterChannel::Open() {
  const bool device = IsDeviceName(path_);
  const std::wstring wide =
      AnsiToWide(device && !path_.starts_with("\\\\.\\") ? "\\\\.\\" + path_ : path_);
  // A file only appends, and is written in plain writes: a disk takes its bytes (overlapped
  // writes cost a file more, for nothing). A device is written overlapped (on a pipe the append
  // right means another thing, the making of an instance); so is a path that turns out to name
  // one.
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!device) {
    file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(file) == FILE_TYPE_DISK) {
      file_ = file;
      overlapped_ = false;
      return true;
    }
    CloseHandle(file);
  }
  if (written_ == nullptr) written_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (written_ == nullptr) return false;
  file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  file_ = file;
  overlapped_ = true;
  return true;
}

bool DevicePrinterChannel::Write(std::string_view bytes) {
  if (openFailed_) return false;
  if (file_ == nullptr && !Open()) {
    openFailed_ = true;
    return false;
  }
  const HANDLE file = static_cast<HANDLE>(file_);
  while (!bytes.empty()) {
    const DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD wrote = 0;
    if (!overlapped_) {
      if (!WriteFile(file, bytes.data(), size, &wrote, nullptr) || wrote == 0) return false;
      bytes.remove_prefix(wrote);
      continue;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = static_cast<HANDLE>(written_);
    if (!WriteFile(file, bytes.data(), size, nullptr, &overlapped) &&
        (GetLastError() != ERROR_IO_PENDING || !AwaitWrite(&overlapped))) {
      return false;
    }
    if (!GetOverlappedResult(file, &overlapped, &wrote, FALSE) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool DevicePrinterChannel::AwaitWrite(void* pending) {
  auto* overlapped = static_cast<OVERLAPPED*>(pending);
  const HANDLE file = static_cast<HANDLE>(file_);
  // The write owns the bytes and the OVERLAPPED until it is done: one given up, or left by the
  // end of the program thrown from the wait, is cancelled and awaited before they go.
  struct CancelUnlessDone {
    HANDLE file;
    OVERLAPPED* overlapped;
    bool done = false;
    ~CancelUnlessDone() {
      if (done) return;
      CancelIoEx(file, overlapped);
      DWORD ignored = 0;
      GetOverlappedResult(file, overlapped, &ignored, TRUE);
    }
  } cancel{file, overlapped};
  // A write done at once costs no look at the keys; Esc already waiting gives the next write up
  // at once, as every write of the rest of a line meets it before the run stops.
  DWORD step = 0;
  for (;;) {
    const DWORD waited = WaitForSingleObject(overlapped->hEvent, step);
    if (waited == WAIT_OBJECT_0) {
      cancel.done = true;
      return true;
    }
    if (waited != WAIT_TIMEOUT) return false;
    // A look at the keys and the signals that does not wait: false is Esc.
    if (wait_ != nullptr && !wait_->WaitForOutput(-1, 0)) return false;
    step = wait_ != nullptr ? kWaitStepMs : INFINITE;
  }
}

void DevicePrinterChannel::EndRun() {
  if (file_ != nullptr) CloseHandle(static_cast<HANDLE>(file_));
  file_ = nullptr;
  openFailed_ = false;
}

// READER_PRINTER on Windows: unset or empty, the default printer; a device name (LPT1, or
// \\.\LPT1) or a file's path (with a drive, or beginning with a backslash, "/" or "."), that
// device or file; any other value, a shared printer \\server\name too, the name of a printer of
// the spooler.
std::unique_ptr<PrinterChannel> MakePrinterChannel(const char* readerPrinterEnv) {
  const std::string value = readerPrinterEnv != nullptr ? readerPrinterEnv : "";
  const bool shared = value.starts_with("\\\\") && !value.starts_with("\\\\.\\");
  const bool path = !shared && (value.starts_with("\\") || value.starts_with("/") ||
                                value.starts_with(".") || (value.size() >= 2 && value[1] == ':'));
  if (DevicePrinterChannel::IsDeviceName(value) || path) {
    return std::make_unique<DevicePrinterChannel>(value);
  }
  return std::make_unique<SpoolerPrinterChannel>(value, MakeSystemSpooler());
}

}  // namespace reader
