#pragma once

#include <memory>

#include "host/printer_channel.h"

namespace reader {

// The printer channel that READER_PRINTER names: a value beginning with "/", "./" or "../" is a
// device or file; any other non-empty value a CUPS destination (NAME or NAME/INSTANCE); unset
// (null) or empty the default CUPS destination, or /dev/lp0 when CUPS has none. Nothing is
// opened or loaded here.
std::unique_ptr<PrinterChannel> MakePrinterChannel(const char* readerPrinterEnv);

}  // namespace reader
