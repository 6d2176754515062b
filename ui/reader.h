#pragma once

#include <cstdint>
#include <functional>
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

// A part of the screen that a dialogue, a box or a long run shows over the text window, kept
// when the screen changes its height (ui/screen_layout.h): columns left..right of rows
// top..bottom, or of the bottom row where top is 0.
struct ShownPart {
  int left = 1, right = 80;
  int top = 0, bottom = 0;
};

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
  ~Reader() { host.console.SetResizeHandler(nullptr); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Host& host;
  Volume volume;
  ReaderState state;
  ScreenLayer screen;
  LineInput input;
  std::vector<std::string> args;  // command-line arguments, without the program name
  ReaderOptions options;

  // What a change of the screen's height draws again (ui/screen_layout.h): the whole screen by
  // redrawScreen where it is set (the contents menu), else the text window and its bars, then
  // the parts shown over them.
  std::function<void()> redrawScreen;
  std::vector<ShownPart> shownParts;

  // Expires with the Reader: an exit-chain step that works on the Reader checks it first, since
  // the host's exit chain may run after a Reader that ended by an exception is gone.
  std::weak_ptr<const Reader> lifetime() const { return alive_; }

 private:
  std::shared_ptr<const Reader> alive_{this, [](const Reader*) {}};
};

}  // namespace reader
