#include "host/printer/cups_printer_channel.h"

#include <utility>

namespace reader {

CupsPrinterChannel::CupsPrinterChannel(CupsLibrary& cups, std::string destination)
    : cups_(cups), destination_(std::move(destination)) {}

// A run still being collected is handed over, so what was printed stays printed.
CupsPrinterChannel::~CupsPrinterChannel() {
  EndRun();
}

bool CupsPrinterChannel::IsReady() {
  return cups_.IsReady(destination_);
}

bool CupsPrinterChannel::Write(std::string_view bytes) {
  run_.append(bytes);
  return true;
}

void CupsPrinterChannel::EndRun() {
  if (run_.empty()) return;
  lastRunTaken_ = cups_.SubmitRawJob(destination_, run_, "reader");
  run_.clear();
}

void CupsPrinterChannel::SetStopWaiting(std::function<bool()> stopWaiting) {
  cups_.SetStopWaiting(std::move(stopWaiting));
}

}  // namespace reader
