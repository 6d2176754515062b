#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/printer_channel.h"

namespace reader {

// The Windows print spooler's calls that a print run makes (winspool: OpenPrinterW,
// GetPrinterW, StartDocPrinterW with the "RAW" datatype, WritePrinter, EndDocPrinter,
// ClosePrinter), so that a test can stand in for a printer.
class Spooler {
 public:
  virtual ~Spooler() = default;
  // The default printer's name, or nothing when there is none.
  virtual std::optional<std::string> DefaultPrinter() = 0;
  // The printer's status bits (PRINTER_INFO_2's Status, with PRINTER_STATUS_OFFLINE added for a
  // printer set to work offline), or nothing when it cannot be opened.
  virtual std::optional<uint32_t> Status(const std::string& printer) = 0;
  // One raw job of these bytes; false when the spooler did not take it whole.
  virtual bool PrintRawJob(const std::string& printer, std::string_view bytes) = 0;
};

// The spooler of this system.
std::unique_ptr<Spooler> MakeSystemSpooler();

// A printer of the spooler: a name, or (empty) the default printer. Bytes are collected and
// handed over at the end of a print run as one raw job. Ready when the printer opens and its
// status shows no fault (not paused, offline, out of paper, jammed, in error, ...).
class SpoolerPrinterChannel : public PrinterChannel {
 public:
  SpoolerPrinterChannel(std::string printer, std::unique_ptr<Spooler> spooler);

  bool IsReady() override;
  bool Write(std::string_view bytes) override;
  void EndRun() override;
  bool LastRunTaken() const override { return lastRunTaken_; }

  // The status bits that make a printer not ready.
  static bool StatusReady(uint32_t status);

 private:
  std::optional<std::string> Printer();

  std::string printer_;
  std::unique_ptr<Spooler> spooler_;
  std::string run_;
  bool lastRunTaken_ = true;
};

// A printer device or file reached by name ("LPT1", "COM2", "\\\\.\\LPT1", a path): every
// print run is appended, opened by the first byte of the run and closed at its end; a device
// name is never created. Ready when the device opens (a file: when it or its folder is there).
// Nothing waits inside a write: a device's bytes go out with overlapped writes, and while it
// does not take them the write waits in short steps on the output wait given, so the screen,
// the keys and the signals stay live: Esc gives the write up (it is cancelled, the run goes on
// as after a failed write), Ctrl-C and a close end the program with the write cancelled first.
class DevicePrinterChannel : public PrinterChannel {
 public:
  explicit DevicePrinterChannel(std::string path);
  ~DevicePrinterChannel() override;

  bool IsReady() override;
  bool Write(std::string_view bytes) override;
  void EndRun() override;
  void WaitWith(OutputWait& wait) override { wait_ = &wait; }

  // "LPT1".."LPT9", "COM1".."COM9", "PRN", "AUX", and "\\\\.\\" names.
  static bool IsDeviceName(std::string_view name);

 private:
  // Opens the path for the run; false when it cannot be opened.
  bool Open();
  // Waits until the pending write of `overlapped` is done; false when the wait gave it up.
  bool AwaitWrite(void* overlapped);

  std::string path_;
  OutputWait* wait_ = nullptr;
  void* file_ = nullptr;
  bool overlapped_ = false;  // file_ is a device's, written overlapped
  void* written_ = nullptr;  // the event of the write in progress
  bool openFailed_ = false;
};

}  // namespace reader
