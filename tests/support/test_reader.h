#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "ui/reader.h"

namespace reader::test {

// How a run of the program ended.
struct RunResult {
  bool ended = false;            // the program ended (ProgramEnd): exitCode is set
  int exitCode = -1;             //
  bool scriptExhausted = false;  // the program waited for a key after the last scripted one
};

// A reader on the headless host with a volume packed from manuscript text. Script the keys on
// `host`, call Run, then look at the screen, the state and the host's records:
//
//   TestReader t(NumberedLines(100));
//   t.host.Extended(key::kPgDn);
//   t.Run();                       // runs until the script is used up
//   EXPECT_EQ(t.state().topLine, 23);
//   EXPECT_EQ(t.Row(2).substr(0, 7), "Line 23");
class TestReader {
 public:
  // TestReader::Options{.rows = 43, .args = {"5"}}
  struct Options {
    Adapter adapter = Adapter::kVga;
    int rows = 25;
    std::vector<std::string> args = {};  // command-line arguments, without the program name
    ReaderOptions options = {};          // the command line's options

    // The same as setters: TestReader::Options().WithRows(43).WithArgs({"5"})
    Options& WithAdapter(Adapter a) {
      adapter = a;
      return *this;
    }
    Options& WithRows(int r) {
      rows = r;
      return *this;
    }
    Options& WithArgs(std::vector<std::string> a) {
      args = std::move(a);
      return *this;
    }
  };

  explicit TestReader(std::string_view manuscript) : TestReader(manuscript, Options{}) {}
  TestReader(std::string_view manuscript, Options options);
  TestReader(std::vector<uint8_t> image, Options options);

  HeadlessHost host;

  // ProgramEntry, until the program ends or waits for a key the script does not have.
  RunResult Run();

  Reader& reader() { return reader_; }
  ReaderState& state() { return reader_.state; }
  ManuscriptHeader& header() { return reader_.volume.header; }

  // The 80 characters of a row, a part of it, and attributes (columns and rows 1-based).
  std::string Row(int row) const { return host.RowText(row); }
  std::string Text(int col, int row, int length) const;
  uint8_t Attr(int col, int row) const { return host.AttrAt(col, row); }
  // True when columns first..last of row all have attribute attr.
  bool AttrRun(int first, int last, int row, uint8_t attr) const;

 private:
  std::vector<uint8_t> image_;
  Reader reader_;
};

}  // namespace reader::test
