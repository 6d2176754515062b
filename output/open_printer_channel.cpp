#include "output/open_printer_channel.h"

#include "ui/reader.h"

namespace reader {

void OpenPrinterChannel(Reader& r) {
  PrinterChannel& printer = r.host.printer;
  r.host.pc.printerReady = [&printer] { return printer.IsReady(); };
}

}  // namespace reader
