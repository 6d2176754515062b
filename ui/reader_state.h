#pragma once

#include <cstdint>
#include <string>

#include "volume/volume_view.h"

namespace reader {

// The printer control codes of the chosen printer kind (at most 7 bytes each).
struct PrinterCodes {
  std::string boldOn, boldOff;            // markup codes 6 and 5
  std::string italicOn, italicOff;        // markup codes 16 and 17
  std::string underlineOn, underlineOff;  // markup codes 3 and 4
  std::string pageLengthCode;             // sent once, at the start of a run
};

// The reader's run-time variables. One object lives for the whole run; the program entry and the
// tests create it, and every command reads and writes it. Strings hold code page 437 bytes. The
// volume's functions see it as a VolumeView (textAttr, highlightAttr, lineCount, columnOffset,
// marginPad, activeBlock).
struct ReaderState : VolumeView {
  // Screen and colours (start-up).
  uint8_t screenRows = 25;
  uint8_t adapterClass = 3;  // 1 monochrome, 2 CGA, 3 EGA or VGA
  uint8_t savedTextAttr = 0x07;
  uint8_t barAttr = 0x70;
  uint8_t promptAttr = 0x1F;
  uint8_t findAttr = 0x30;

  // Window over the volume.
  uint16_t topLine = 1;
  uint16_t topIndex = 0;  // always topLine - 1

  // Keys and dialogues.
  uint8_t lastKey = 0;
  uint8_t cancelKey = 0;
  bool keyLoopWaiting = false;  // the key loop waits for a command key (no command is running)

  // Contents menu.
  uint8_t menuSelection = 1;
  uint8_t menuWidth = 0;

  // Search.
  std::string searchText;     // at most 80 characters
  std::string searchPattern;  // UpperCase(searchText), kept for a repeat search
  bool globalSearch = true;
  bool repeatSearch = false;
  uint16_t resumeLine = 0;
  // The lines of the last F (the whole volume, or the section chosen then); a repeat search
  // keeps them whatever range the output commands chose since.
  uint16_t searchFirst = 0;
  uint16_t searchLast = 0;

  // Output range of printing and sending to a file.
  uint16_t rangeFirst = 0;
  uint16_t rangeLast = 0;

  // Printing.
  bool laserPrinter = false;
  int16_t pageLength = 66;
  uint16_t pageNumber = 0;
  PrinterCodes printerCodes;

  // Sending to a file.
  std::string outputFileName;  // at most 80 characters
  bool ioFailed = false;
  int ioStatus = 0;  // status of the last file operation; CheckIo reads and clears it
};

}  // namespace reader
