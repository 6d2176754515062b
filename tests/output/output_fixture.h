#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/start_up.h"
#include "host/headless/headless_host.h"
#include "host/printer/make_printer_channel.h"
#include "host/program_end.h"
#include "tests/support/volume_builder.h"
#include "ui/reader.h"

namespace reader::test {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Where a test's print run goes: the headless host's recording printer, or a file printer
// channel (READER_PRINTER naming a file) in the scratch folder.
enum class PrinterKind { kRecorder, kFile };

inline std::string PrinterName(const ::testing::TestParamInfo<PrinterKind>& info) {
  return info.param == PrinterKind::kRecorder ? "Recorder" : "File";
}

// Services that replace the host's own in an OutputReader.
struct OutputServices {
  PrinterChannel* printer = nullptr;  // null: the printer kind chosen
  FileService* files = nullptr;       // null: the host's confined file service
};

// A reader on the headless host whose printer is either the host's recorder or a file printer,
// and whose services can be replaced by wrappers. Script keys on `host`, then Run.
class OutputReader {
 public:
  OutputReader(std::string_view manuscript, PrinterKind kind = PrinterKind::kRecorder,
               HeadlessHost::Options options = {}, OutputServices services = {})
      : host(std::move(options)),
        filePrinter_(MakePrinterChannel((host.scratch() / "printer.prn").c_str())),
        image_(MakeVolume(manuscript)),
        services_{services.printer != nullptr  ? *services.printer
                  : kind == PrinterKind::kFile ? *filePrinter_
                                               : host.printer(),
                  services.files != nullptr ? *services.files : host.files()},
        hostServices_{host.video(), host.console(), host.pc(), services_.printer, services_.files},
        reader_(hostServices_, image_, {}),
        kind_(kind) {}

  HeadlessHost host;

  // ProgramEntry until the script is used up; false when the program ended instead.
  bool Run() {
    try {
      ProgramEntry(reader_);
    } catch (const ScriptExhausted&) {
      return true;
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
      return false;
    }
    return false;
  }

  // Every byte the printer got.
  std::string Printed() const {
    if (kind_ == PrinterKind::kFile) return ReadFileBytes(host.scratch() / "printer.prn");
    return host.printedBytes();
  }

  Reader& reader() { return reader_; }
  ReaderState& state() { return reader_.state; }
  std::string Row(int row) const { return host.RowText(row); }
  std::string BottomRow() const { return host.RowText(reader_.state.screenRows); }
  std::filesystem::path Scratch(const std::string& name) const { return host.scratch() / name; }

  int exitCode = -1;

 private:
  struct Bound {
    PrinterChannel& printer;
    FileService& files;
  };
  std::unique_ptr<PrinterChannel> filePrinter_;  // as READER_PRINTER naming a scratch file
  std::vector<uint8_t> image_;
  Bound services_;
  Host hostServices_;
  Reader reader_;
  PrinterKind kind_;
};

}  // namespace reader::test
