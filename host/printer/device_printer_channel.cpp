#include "host/printer/device_printer_channel.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/write_without_blocking.h"

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

namespace reader {

namespace {

// Status register bits of a parallel port (Linux <linux/lp.h> names). A USB printer's port
// status uses the same three low bits, without the busy bit.
constexpr int kNotBusy = 0x80;
constexpr int kPaperOut = 0x20;
constexpr int kSelected = 0x10;
constexpr int kNoError = 0x08;

// The character-device major number of USB devices (the USB printer class driver's /dev/usb/lp*).
constexpr unsigned kUsbMajor = 180;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Asks a device for its parallel-port status; false when it has none (not a printer port).
bool ReadPortStatus(int fd, int& status) {
#ifdef LPGETSTATUS
  int value = 0;
  if (ioctl(fd, LPGETSTATUS, &value) == 0) {
    status = value;
    return true;
  }
#else
  (void)fd;
  (void)status;
#endif
  return false;
}

}  // namespace

DevicePrinterChannel::DevicePrinterChannel(std::string path) : path_(std::move(path)) {}

DevicePrinterChannel::~DevicePrinterChannel() {
  EndRun();
}

bool DevicePrinterChannel::StatusRegisterReady(int status) {
  return (status & (kNotBusy | kPaperOut | kSelected | kNoError)) ==
         (kNotBusy | kSelected | kNoError);
}

bool DevicePrinterChannel::UsbPortStatusReady(int status) {
  return (status & (kPaperOut | kSelected | kNoError)) == (kSelected | kNoError);
}

DevicePrinterChannel::StatusKind DevicePrinterChannel::StatusKindOf(dev_t device) {
  return major(device) == kUsbMajor ? StatusKind::kUsbPrinter : StatusKind::kParallelPort;
}

bool DevicePrinterChannel::MayCreate() const {
  return path_.rfind("/dev/", 0) != 0;
}

bool DevicePrinterChannel::IsReady() {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) {
    if (errno != ENOENT || !MayCreate()) return false;
    // A file that does not exist yet: ready when its folder takes new files.
    const std::string folder = FolderOf(path_);
    struct stat folderInfo {};
    return stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
  }
  if (S_ISDIR(info.st_mode)) return false;
  // Non-blocking, so a device or pipe that would wait makes the test fail instead of hanging.
  const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ready = true;
  int status = 0;
  if (S_ISCHR(info.st_mode) && ReadPortStatus(fd, status)) {
    ready = StatusKindOf(info.st_rdev) == StatusKind::kUsbPrinter ? UsbPortStatusReady(status)
                                                                  : StatusRegisterReady(status);
  }
  close(fd);
  return ready;
}

bool DevicePrinterChannel::Write(std::string_view bytes) {
  if (fd_ < 0) {
    if (openFailed_) return false;
    int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (MayCreate()) flags |= O_CREAT;
    fd_ = open(path_.c_str(), flags, 0666);
    if (fd_ < 0) {
      openFailed_ = true;
      return false;
    }
  }
  return WriteWithoutBlocking(fd_, bytes, wait_);
}

void DevicePrinterChannel::EndRun() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  openFailed_ = false;
}

}  // namespace reader
