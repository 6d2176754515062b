#include "output/printing.h"

#include <optional>
#include <string>

#include "console/number_to_text.h"
#include "console/text_to_number.h"
#include "host/key_codes.h"
#include "output/output_range.h"
#include "output/scoped_exit_step.h"
#include "ui/bottom_row_question.h"
#include "ui/dialogues.h"
#include "ui/reader.h"
#include "ui/screen_layout.h"
#include "ui/text_window.h"
#include "volume/line_codes.h"
#include "volume/line_decoder.h"

namespace reader {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr std::string_view kPrintingBanner = "  PRINTING (press Esc to cancel)  ";
constexpr uint8_t kCarriageReturn = 13;  // ends a printed line, before the line feed
constexpr int16_t kDefaultPageLength = 66;
constexpr int16_t kShortestPage = 13;
constexpr int16_t kLongestPage = 199;
constexpr int kHeaderLines = 6;
constexpr int kTopAndBottomLines = 12;  // the header and the page end
constexpr size_t kPageLengthAnswerLength = 8;
constexpr size_t kLongestLine = 255;

constexpr int kDeviceWriteFault = 160;  // the run time's "device write fault"

void SendBytes(Reader& r, std::string_view bytes) {
  // Printing never stops on a write error: the status is only noted (a write that a waiting Esc
  // gave up is told apart after the last line by it).
  if (!r.host.printer.Write(bytes)) r.state.ioStatus = kDeviceWriteFault;
}

void SendEmptyLines(Reader& r, int count) {
  for (int i = 0; i < count; ++i) SendBytes(r, kCrLf);
}

// The page-length command: Hewlett-Packard puts the decimal digits before the code's last
// character, Epson appends one byte holding the length.
std::string PageLengthCommand(const ReaderState& s) {
  std::string command = s.printerCodes.pageLengthCode;
  if (s.laserPrinter) {
    command.insert(command.size() - 1, std::to_string(s.pageLength));
  } else {
    command.push_back(static_cast<char>(static_cast<uint8_t>(s.pageLength)));
  }
  return command;
}

// The page end: 6 empty lines on Hewlett-Packard, a form feed on Epson.
void SendPageEnd(Reader& r) {
  if (r.state.laserPrinter) {
    SendEmptyLines(r, 6);
  } else {
    SendBytes(r, "\x0c");
  }
}

// Asks the printer kind; false on Esc.
bool ChoosePrinterKind(Reader& r) {
  const BottomRowQuestion question{
      .text = " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ",
      .attr = r.state.promptAttr,
      .back = 2,
      .acceptedKeys =
          "\r\x1b"
          "EH",
      .useTextAttr = false};
  const uint8_t answer = AskBottomRowQuestion(r, question);
  if (answer == kEsc) return false;
  r.state.laserPrinter = answer == 'H';
  return true;
}

// The range question and the page length, asked again until the length is in 13..199; false
// when either was left with Esc.
bool ChooseRangeAndPageLength(Reader& r) {
  ReaderState& s = r.state;
  // A rejected number is offered back as it was typed, not as what its low 16 bits read.
  std::string offered = NumberToText(static_cast<uint16_t>(s.pageLength), 1);
  for (;;) {
    ChooseOutputRange(r);
    if (s.cancelKey == kEsc) return false;
    const std::string answer = AskText(r, "Printing page length: ", offered);
    if (s.cancelKey == kEsc) return false;
    const std::string_view typed = std::string_view(answer).substr(0, kPageLengthAnswerLength);
    const std::optional<int32_t> number = TextToNumber(typed);
    if (!number) {
      s.pageLength = kDefaultPageLength;
      offered = NumberToText(static_cast<uint16_t>(s.pageLength), 1);
      continue;
    }
    // The low 16 bits, taken as signed.
    s.pageLength = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*number)));
    if (s.pageLength >= kShortestPage && s.pageLength <= kLongestPage) return true;
    offered = typed;
  }
}

// From the first byte on, every end of a run, an end of the program included, ends the printer's
// run once, so that what was sent stays sent (a spooler gets the run as one job then); refused
// is set when the printer did not take the run.
class PrintRun {
 public:
  PrintRun(PrinterChannel& printer, ExitChain& chain, bool& refused)
      : printer_(printer), refused_(refused), endOnExit_(chain, [this] { End(); }) {}
  ~PrintRun() { End(); }
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

 private:
  void End() {
    if (ended_) return;
    ended_ = true;
    printer_.EndRun();
    refused_ = !printer_.LastRunTaken();
  }

  PrinterChannel& printer_;
  bool& refused_;
  bool ended_ = false;
  ScopedExitStep endOnExit_;
};

}  // namespace

bool IsPrinterReady(Reader& r) {
  BiosRegisters regs;
  regs.setAh(0x02);  // read status
  regs.dx = 0;       // the first printer
  const uint8_t status = r.host.pc.Int17(regs);
  return (status & 0xB8) == 0x90;
}

void LoadPrinterCodes(Reader& r) {
  ReaderState& s = r.state;
  PrinterCodes& c = s.printerCodes;
  if (s.laserPrinter) {
    c.boldOn = "\x1b(s5B";
    c.boldOff = "\x1b(s0B";
    c.italicOn = "\x1b(s1S";
    c.italicOff = "\x1b(s0S";
    c.underlineOn = "\x1b&dD";
    c.underlineOff = "\x1b&d@";
    c.pageLengthCode = "\x1b&lP";
  } else {
    c.boldOn =
        "\x1b"
        "E";
    c.boldOff =
        "\x1b"
        "F";
    c.italicOn =
        "\x1b"
        "4";
    c.italicOff =
        "\x1b"
        "5";
    c.underlineOn = std::string("\x1b-\x01", 3);
    c.underlineOff = std::string("\x1b-\x00", 3);
    c.pageLengthCode =
        "\x1b"
        "C";
  }
  s.pageLength = kDefaultPageLength;
}

void SendPrinterCode(Reader& r, std::string_view code) {
  SendBytes(r, code);
}

void PrintChar(Reader& r, uint8_t byte) {
  const PrinterCodes& c = r.state.printerCodes;
  switch (byte) {
    case kBoldOn:
      SendPrinterCode(r, c.boldOn);
      break;
    case kBoldOff:
      SendPrinterCode(r, c.boldOff);
      break;
    case kItalicOn:
      SendPrinterCode(r, c.italicOn);
      break;
    case kItalicOff:
      SendPrinterCode(r, c.italicOff);
      break;
    case kUnderlineOn:
      SendPrinterCode(r, c.underlineOn);
      break;
    case kUnderlineOff:
      SendPrinterCode(r, c.underlineOff);
      break;
    case kTabCode:
      SendBytes(r, "        ");
      break;
    case kLineEnd:
      SendBytes(r, kCrLf);
      break;
    case 179:
    case 186:
      SendBytes(r, "|");
      break;
    case 196:
    case 205:
      SendBytes(r, "-");
      break;
    case 218:
    case 191:
    case 192:
    case 217:
    case 201:
    case 187:
    case 200:
    case 188:
      SendBytes(r, " ");
      break;
    case 126:
      break;
    default: {
      const char ch = static_cast<char>(byte);
      SendBytes(r, std::string_view(&ch, 1));
      break;
    }
  }
}

void PrintPageHeader(Reader& r) {
  SendBytes(r, NumberToText(r.state.pageNumber, 73));
  SendBytes(r, ".");
  SendBytes(r, kCrLf);
  SendEmptyLines(r, 5);
}

void ShowPrintingBanner(Reader& r) {
  r.screen.WriteAttrString(1, r.state.screenRows, ScreenLayer::MakeAttr(14, 1), kPrintingBanner);
}

namespace {

void PrintAndEndRun(Reader& r, bool& refused) {
  ReaderState& s = r.state;
  bool pauseAfterPage = false;
  if (!IsPrinterReady(r)) {
    r.host.console.Write("\a");
    ShowMessage(r, "Printer not ready");
    return;
  }
  if (!ChoosePrinterKind(r)) return;
  LoadPrinterCodes(r);
  if (!ChooseRangeAndPageLength(r)) return;
  DrawBars(r);
  pauseAfterPage = AskYesNo(r, "Pause after each page");
  ShowPrintingBanner(r);
  const KeepOnResize banner(r, {.left = 1, .right = static_cast<int>(kPrintingBanner.size())});

  PrintRun run(r.host.printer, r.host.console.exitChain(), refused);
  s.ioStatus = 0;
  SendPrinterCode(r, PageLengthCommand(s));
  s.pageNumber = 1;
  PrintPageHeader(r);
  int linesOnPage = 0;
  std::string text;
  for (uint32_t line = s.rangeFirst; line <= s.rangeLast; ++line) {
    if (r.input.EscCodeWaiting()) {
      DrawBars(r);
      return;
    }
    if (linesOnPage == s.pageLength - kTopAndBottomLines) {
      SendPageEnd(r);
      ++s.pageNumber;
      if (pauseAfterPage) {
        if (!AskYesNo(r, "Continue with next page")) return;
        ShowPrintingBanner(r);
      }
      PrintPageHeader(r);
      linesOnPage = 0;
    }
    DecodeLineText(r.volume, s, static_cast<uint16_t>(line), text, true);
    std::string printed = s.marginPad + text;
    if (printed.size() > kLongestLine) printed.resize(kLongestLine);
    for (const char ch : printed) PrintChar(r, static_cast<uint8_t>(ch));
    PrintChar(r, kCarriageReturn);
    ++linesOnPage;
  }
  // Esc that gave up a write of the last line ends the run there, as before any other line.
  const bool failed = s.ioStatus != 0;
  s.ioStatus = 0;
  if (failed && r.input.EscCodeWaiting()) {
    DrawBars(r);
    return;
  }
  SendEmptyLines(r, s.pageLength - kHeaderLines - linesOnPage);
  s.ioStatus = 0;
  DrawBars(r);
}

}  // namespace

void PrintText(Reader& r) {
  bool refused = false;
  PrintAndEndRun(r, refused);
  // The run never reached the printer (a CUPS queue that stopped taking jobs during a pause).
  if (refused) {
    r.host.console.Write("\a");
    ShowMessage(r, "Printer not ready");
  }
}

}  // namespace reader
