#pragma once

namespace reader {

struct Reader;

// Start-up step: binds the first printer of the printer BIOS to the host's printer channel, so
// the ready test asks that channel. Nothing is opened yet: a device or file is opened by the
// first print run, so a user who never prints gets no file and no error. A wait on the printer
// ends early on Ctrl-C or a signal that ends the program.
void OpenPrinterChannel(Reader& r);

}  // namespace reader
