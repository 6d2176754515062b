#pragma once

#include <memory>
#include <string_view>

#include "host/printer/cups_library.h"
#include "host/printer_channel.h"

namespace reader {

// The printer when none is named: the default CUPS destination when CUPS is there and has one,
// otherwise the device /dev/lp0. The choice is made when a print run starts (the ready test),
// not at start-up, so libcups is loaded only by a user who prints.
class DefaultPrinterChannel : public PrinterChannel {
 public:
  explicit DefaultPrinterChannel(CupsLibrary& cups);
  ~DefaultPrinterChannel() override;

  bool IsReady() override;
  bool Write(std::string_view bytes) override;
  void EndRun() override;
  bool LastRunTaken() const override { return !chosen_ || chosen_->LastRunTaken(); }
  void SetStopWaiting(std::function<bool()> stopWaiting) override;
  void WaitWith(OutputWait& wait) override;

  // The channel chosen by the last ready test (null before the first).
  PrinterChannel* chosen() const { return chosen_.get(); }

 private:
  void Choose();

  CupsLibrary& cups_;
  std::unique_ptr<PrinterChannel> chosen_;
  OutputWait* wait_ = nullptr;
  bool inRun_ = false;
};

}  // namespace reader
