/*
 * Turns the printer setting into a channel by the form of its text alone, without asking whether
 * such a printer exists. Both CUPS kinds are wrapped so that the returned pointer also owns the
 * library object they refer to.
 */
#include "host/printer/make_printer_channel.h"

#include <string_view>
#include <utility>

#include "host/printer/cups_library.h"
#include "host/printer/cups_printer_channel.h"
#include "host/printer/default_printer_channel.h"
#include "host/printer/device_printer_channel.h"

namespace reader {

namespace {

// A CUPS-backed channel that owns its libcups loader.
template <typename Channel>
class OwningCupsChannel : public PrinterChannel {
 public:
  // The arguments follow cups_ into the channel's constructor: none for the default channel, the
  // destination name for a named one.
  template <typename... Args>
  explicit OwningCupsChannel(Args&&... args) : channel_(cups_, std::forward<Args>(args)...) {}
  bool IsReady() override { return channel_.IsReady(); }
  bool Write(std::string_view bytes) override { return channel_.Write(bytes); }
  void EndRun() override { channel_.EndRun(); }
  bool LastRunTaken() const override { return channel_.LastRunTaken(); }
  void SetStopWaiting(std::function<bool()> stopWaiting) override {
    channel_.SetStopWaiting(std::move(stopWaiting));
  }
  void WaitWith(OutputWait& wait) override { channel_.WaitWith(wait); }

 private:
  CupsLibrary cups_;  // declared first: the channel uses it until its own end
  Channel channel_;
};

// A bare "out.txt" is thus a CUPS destination, while "./out.txt" is a file.
bool NamesPath(std::string_view value) {
  return value.starts_with("/") || value.starts_with("./") || value.starts_with("../");
}

}  // namespace

std::unique_ptr<PrinterChannel> MakePrinterChannel(const char* readerPrinterEnv) {
  // A string_view must not be built from a null pointer, so null becomes the empty value.
  const std::string_view value = readerPrinterEnv != nullptr ? readerPrinterEnv : "";
  if (value.empty()) return std::make_unique<OwningCupsChannel<DefaultPrinterChannel>>();
  if (NamesPath(value)) return std::make_unique<DevicePrinterChannel>(std::string(value));
  return std::make_unique<OwningCupsChannel<CupsPrinterChannel>>(std::string(value));
}

}  // namespace reader
