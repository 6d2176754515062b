// The program: the reader on the terminal, showing the volume linked into this executable.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/start_up.h"
#include "host/printer/make_printer_channel.h"
#include "host/terminal/terminal_host.h"
#include "ui/embedded_volume.h"
#include "ui/reader.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return reader::RunOnTerminal(
      [] { return reader::MakePrinterChannel(std::getenv("READER_PRINTER")); },
      [&args](reader::Host& host) {
        reader::Reader r(host, reader::EmbeddedVolumeImage(), std::move(args));
        reader::ProgramEntry(r);
      });
}
