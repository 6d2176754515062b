#pragma once

#include <cstdint>
#include <string>

namespace reader {

// What the volume's functions read and write of the reader's run-time state: how many lines
// there are, the text block chosen last, and how a text row is laid out and coloured. The
// reader's state (ui/reader_state.h) is one; this layer sees only these fields.
struct VolumeView {
  uint8_t textAttr = 0x07;
  uint8_t highlightAttr = 0x0E;

  uint16_t lineCount = 0;
  uint8_t columnOffset = 0;
  std::string marginPad;  // leftMargin blanks, at most 80

  uint8_t activeBlock = 1;  // text block of the line read last (BlockOfLine)
};

}  // namespace reader
