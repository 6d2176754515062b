/*
 * Passes a print run on to a CUPS or device channel that is picked when the run starts and kept
 * until it ends. Ready tests before the first write pick afresh; that write sets inRun_, which
 * holds the pick until EndRun.
 */
#include "host/printer/default_printer_channel.h"

#include "host/printer/cups_printer_channel.h"
#include "host/printer/device_printer_channel.h"

#include <utility>

namespace reader {

DefaultPrinterChannel::DefaultPrinterChannel(CupsLibrary& cups) : cups_(cups) {}

DefaultPrinterChannel::~DefaultPrinterChannel() = default;

void DefaultPrinterChannel::Choose() {
  if (auto destination = cups_.DefaultDestination()) {
    chosen_ = std::make_unique<CupsPrinterChannel>(cups_, *destination);
  } else {
    chosen_ = std::make_unique<DevicePrinterChannel>("/dev/lp0");
  }
  // A wait given before this choice, or to the channel just replaced, would otherwise be lost.
  if (wait_ != nullptr) chosen_->WaitWith(*wait_);
}

void DefaultPrinterChannel::WaitWith(OutputWait& wait) {
  wait_ = &wait;
  if (chosen_) chosen_->WaitWith(wait);
}

bool DefaultPrinterChannel::IsReady() {
  // The default may change between print runs; never switch in the middle of one.
  if (!inRun_ || !chosen_) Choose();
  return chosen_->IsReady();
}

bool DefaultPrinterChannel::Write(std::string_view bytes) {
  // A write without a ready test before it still needs a channel.
  if (!chosen_) Choose();
  inRun_ = true;
  return chosen_->Write(bytes);
}

void DefaultPrinterChannel::EndRun() {
  if (chosen_) chosen_->EndRun();
  inRun_ = false;
}

void DefaultPrinterChannel::SetStopWaiting(std::function<bool()> stopWaiting) {
  cups_.SetStopWaiting(std::move(stopWaiting));
}

}  // namespace reader
