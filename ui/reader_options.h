#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace reader {

// What a run is asked for beyond the colour scheme (the command line's options and their
// environment variables). The defaults are a plain run, which they leave as it is.
struct ReaderOptions {
  // Start with this line at the top of the window, past the contents menu; 0: no line asked.
  uint32_t startLine = 0;
  // Start with a search of the whole volume for this text (code page 437), past the menu.
  std::optional<std::string> findText;
  // Where the reading position of this volume is kept; empty: nothing is read or saved.
  std::string positionFile;
  // Why the reading position asked for has no file (no usable state folder): reported at the
  // end of the run in place of saving it.
  std::string positionProblem;
  // The wheel and presses of the first button act (mouse tracking on).
  bool mouse = false;
  // Send-to-file writes the Unicode forms of the glyphs in UTF-8 with LF line ends.
  bool utf8Files = false;
  // The executable's name, without its folder, for the messages on standard error.
  std::string programName = "reader";
};

}  // namespace reader
