#pragma once

#include <string_view>

#include "host/printer_channel.h"

namespace reader {

// A printer that is never ready: printing says "Printer not ready".
class NullPrinterChannel : public PrinterChannel {
 public:
  bool IsReady() override { return false; }
  bool Write(std::string_view) override { return false; }
  void EndRun() override {}
};

}  // namespace reader
