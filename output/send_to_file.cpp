#include "output/send_to_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/upper_case.h"
#include "host/key_codes.h"
#include "output/file_encoding.h"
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

constexpr size_t kLongestName = 80;
constexpr size_t kLongestLine = 255;
constexpr int kWriteFault = 101;  // the run time's "disk write error"

// The output file. Its 1024-byte sendBuffer is the file service's: bytes reach the file a
// block at a time and at the close. A failed transfer sets ioStatus for CheckIo.
class SendFile {
 public:
  SendFile(FileService& files, ReaderState& state) : files_(files), state_(state) {}

  void Write(std::string_view bytes) {
    if (!files_.Write(bytes)) Fail();
  }
  void Close() {
    if (!files_.Close()) Fail();
  }
  // Closes and erases the file.
  void Erase() { files_.Erase(); }

 private:
  void Fail() {
    if (state_.ioStatus == 0) state_.ioStatus = kWriteFault;
  }

  FileService& files_;
  ReaderState& state_;
};

// The overwrite question for an existing file; true for Y or Enter.
bool MayOverwrite(Reader& r) {
  r.screen.CursorOn();
  r.screen.GotoCell(1, r.state.screenRows);
  DrawBars(r);
  const BottomRowQuestion question{.text = " File already exists, Overwrite? (Y/N) Y ",
                                   .attr = r.state.promptAttr,
                                   .back = 2,
                                   .acceptedKeys = "\r\x1bNY",
                                   .useTextAttr = false};
  const uint8_t answer = AskBottomRowQuestion(r, question);
  return answer != kEsc && answer != 'N';
}

// A line as the file gets it: markup that switches on as "<", off as ">", "~" left out.
// Returns false when a write failed (the rest of the line is not written then).
bool WriteLineText(Reader& r, SendFile& file, const FileEncoder& encoder, std::string_view text) {
  for (const char ch : text) {
    switch (static_cast<uint8_t>(ch)) {
      case kUnderlineOn:
      case kBoldOn:
      case kItalicOn:
        file.Write("<");
        break;
      case kUnderlineOff:
      case kBoldOff:
      case kItalicOff:
        file.Write(">");
        break;
      case kHiddenMark:
        break;
      default:
        file.Write(encoder.Character(static_cast<uint8_t>(ch)));
        break;
    }
    CheckIo(r);
    if (r.state.ioFailed) return false;
  }
  return true;
}

bool WriteLineEnd(Reader& r, SendFile& file, const FileEncoder& encoder) {
  file.Write(encoder.LineEnd());
  CheckIo(r);
  return !r.state.ioFailed;
}

// Ends the command after a failed write; the file keeps what reached it. It is closed before the
// message waits, so that an end of the program there leaves it on disk too.
void ReportWriteError(Reader& r, SendFile& file) {
  file.Close();
  CheckIo(r);
  ShowMessage(r, "File write error");
  DrawBars(r);
}

}  // namespace

void CheckIo(Reader& r) {
  r.state.ioFailed = r.state.ioStatus != 0;
  r.state.ioStatus = 0;
}

void SendToFile(Reader& r) {
  ReaderState& s = r.state;
  ChooseOutputRange(r);
  if (s.cancelKey == kEsc) return;

  std::string name = AskText(r, "Filename to send to: ", s.outputFileName);
  if (name.size() > kLongestName) name.resize(kLongestName);
  s.outputFileName = name;
  if (s.cancelKey == kEsc) {
    DrawBars(r);
    return;
  }

  FileService& files = r.host.files;
  if (files.Exists(s.outputFileName) && !MayOverwrite(r)) return;
  if (!files.Create(s.outputFileName)) {
    ShowMessage(r, "Cannot create " + s.outputFileName);
    DrawBars(r);
    return;
  }
  // An end of the program while the file is open erases it, as Esc does.
  ScopedExitStep eraseOnExit(r.host.console.exitChain(), [&files] {
    if (files.IsOpen()) files.Erase();
  });
  SendFile file(files, s);
  const FileEncoder encoder(r.options.utf8Files);
  s.ioStatus = 0;

  const std::string banner = " . . . sending text to " + UpperCase(s.outputFileName) + " ";
  r.screen.WriteAttrString(1, s.screenRows, s.promptAttr, banner);
  const KeepOnResize shown(r, {.left = 1, .right = std::min(80, static_cast<int>(banner.size()))});
  for (int i = 0; i < 2; ++i) {
    if (!WriteLineEnd(r, file, encoder)) {
      ReportWriteError(r, file);
      return;
    }
  }

  std::string text;
  for (uint32_t line = s.rangeFirst; line <= s.rangeLast; ++line) {
    DecodeLineText(r.volume, s, static_cast<uint16_t>(line), text, true);
    std::string written = s.marginPad + text;
    if (written.size() > kLongestLine) written.resize(kLongestLine);
    s.ioFailed = false;
    const bool textWritten = WriteLineText(r, file, encoder, written);
    const bool endWritten = WriteLineEnd(r, file, encoder);
    if (r.input.EscWaiting()) {
      file.Erase();
      DrawBars(r);
      RedrawText(r);
      return;
    }
    if (!textWritten || !endWritten) {
      ReportWriteError(r, file);
      return;
    }
  }

  file.Close();
  CheckIo(r);
  // Data that did not reach the file at the close is a write error too, not a success.
  if (s.ioFailed) {
    ShowMessage(r, "File write error");
    return;
  }
  DrawBars(r);
}

}  // namespace reader
