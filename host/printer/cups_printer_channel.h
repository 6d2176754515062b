#pragma once

#include <string>
#include <string_view>

#include "host/printer/cups_library.h"
#include "host/printer_channel.h"

namespace reader {

// A CUPS destination ("NAME" or "NAME/INSTANCE"). The bytes of a print run are collected and
// handed to CUPS as one raw job when the run ends, so no job stays open while the program waits
// for the user in the middle of a run.
class CupsPrinterChannel : public PrinterChannel {
 public:
  CupsPrinterChannel(CupsLibrary& cups, std::string destination);
  ~CupsPrinterChannel() override;

  bool IsReady() override;
  bool Write(std::string_view bytes) override;
  void EndRun() override;
  bool LastRunTaken() const override { return lastRunTaken_; }
  void SetStopWaiting(std::function<bool()> stopWaiting) override;

  const std::string& destination() const { return destination_; }

 private:
  CupsLibrary& cups_;
  std::string destination_;
  std::string run_;
  bool lastRunTaken_ = true;
};

}  // namespace reader
