#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/line_input.h"
#include "console/screen_layer.h"
#include "host/host.h"
#include "ui/reader_options.h"
#include "ui/reader_state.h"
#include "volume/volume.h"

namespace reader {

// Everything one run of the reader works on: the host's services, the volume with its writable
// header, the run-time state and the console layer. The program entry and the tests create it.
struct Reader {
  Reader(Host& hostServices, std::span<const uint8_t> image, std::vector<std::string> arguments,
         ReaderOptions runOptions = {})
      : host(hostServices),
        volume(image),
        screen(hostServices),
        input(hostServices, screen),
        args(std::move(arguments)),
        options(std::move(runOptions)) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Host& host;
  Volume volume;
  ReaderState state;
  ScreenLayer screen;
  LineInput input;
  std::vector<std::string> args;  // command-line arguments, without the program name
  ReaderOptions options;

  // Expires with the Reader: an exit-chain step that works on the Reader checks it first, since
  // the host's exit chain may run after a Reader that ended by an exception is gone.
  std::weak_ptr<const Reader> lifetime() const { return alive_; }

 private:
  std::shared_ptr<const Reader> alive_{this, [](const Reader*) {}};
};

}  // namespace reader
