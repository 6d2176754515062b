#pragma once

#include <cstdint>
#include <string_view>

namespace reader {

struct Reader;

// The print command (key P): the printer kind, the range and page length, an optional pause
// after each page, then the lines with a page header, page ends and the markup as printer
// codes. Returns when printing has ended or was cancelled; only the bars are redrawn.
void PrintText(Reader& r);

// The printer BIOS status of the first printer: not busy, selected, paper present, no error.
bool IsPrinterReady(Reader& r);
// The control codes of the chosen kind (laserPrinter: Hewlett-Packard PCL, else Epson ESC/P);
// pageLength becomes 66.
void LoadPrinterCodes(Reader& r);
// Sends a control code to the printer as it is.
void SendPrinterCode(Reader& r, std::string_view code);
// One byte of text to the printer: markup codes as control codes, a tab as 8 blanks, 13 as
// CR LF, box lines as "|" and "-", box corners as blanks, "~" as nothing.
void PrintChar(Reader& r, uint8_t byte);
// The page number right-aligned in 73 columns and ".", then 5 empty lines.
void PrintPageHeader(Reader& r);
// "  PRINTING (press Esc to cancel)  " in yellow on blue at the left of the bottom row.
void ShowPrintingBanner(Reader& r);

}  // namespace reader
