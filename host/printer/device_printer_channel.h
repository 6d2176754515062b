#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "host/output_wait.h"
#include "host/printer_channel.h"

namespace reader {

// A printer reached through a path: a parallel-port or USB printer device, another device, or a
// plain file to which every print run appends its bytes. Bytes are written as they come. The
// path is opened by the first byte of a run and closed when the run ends, so a user who never
// prints opens nothing; a file is created by the first byte printed, never by the ready test.
// A missing name under /dev/ is a device that is not there: it is never created. Nothing waits
// inside an open or a write: a pipe that nobody reads fails, a printer that takes no bytes is
// waited on through the output wait given.
class DevicePrinterChannel : public PrinterChannel {
 public:
  explicit DevicePrinterChannel(std::string path);
  ~DevicePrinterChannel() override;

  bool IsReady() override;
  bool Write(std::string_view bytes) override;
  void EndRun() override;
  void WaitWith(OutputWait& wait) override { wait_ = &wait; }

  const std::string& path() const { return path_; }

  // How a printer device's LPGETSTATUS value reads: a parallel port's status register, or the
  // one-byte port status of a USB printer (the USB printer class driver's answer).
  enum class StatusKind { kParallelPort, kUsbPrinter };
  static StatusKind StatusKindOf(dev_t device);
  // Not busy, selected, paper present, no error. The register's error line is low on an error.
  static bool StatusRegisterReady(int status);
  // Selected, paper present, no error (a USB printer reports no busy state).
  static bool UsbPortStatusReady(int status);

 private:
  bool MayCreate() const;

  std::string path_;
  OutputWait* wait_ = nullptr;
  int fd_ = -1;
  bool openFailed_ = false;  // the open of this run failed; later writes of the run fail too
};

}  // namespace reader
