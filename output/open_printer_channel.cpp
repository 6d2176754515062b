#include "output/open_printer_channel.h"

#include "ui/reader.h"

namespace reader {

void OpenPrinterChannel(Reader& r) {
  PrinterChannel& printer = r.host.printer;
  r.host.pc.printerReady = [&printer] { return printer.IsReady(); };
  // Ctrl-C and the signals that end the program stay live while the printer is waited on.
  Console& console = r.host.console;
  printer.SetStopWaiting([&console] { return console.EndRequested(); });
}

}  // namespace reader
