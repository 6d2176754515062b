#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_loop.h"
#include "app/start_up.h"
#include "host/console.h"
#include "host/headless/headless_host.h"
#include "host/pc_hardware.h"
#include "host/program_end.h"
#include "ui/reader.h"

namespace reader::test {

// Passes everything on to the headless host's scripted keyboard and clock, and records the
// bottom row each time the keyboard is tested while a search runs (the progress field) and each
// time the program sleeps (the failure message).
class SnoopingBackend : public ConsoleBackend {
 public:
  SnoopingBackend(ConsoleBackend& inner, VideoMemory& video) : inner_(inner), video_(video) {}

  bool KeyWaiting() override {
    const std::string row = BottomRow();
    if (row.starts_with(" Searching (")) progress.push_back(row.substr(12, 4));
    return inner_.KeyWaiting();
  }
  KeyEvent TakeKey() override { return inner_.TakeKey(); }
  void Sleep(int ms) override {
    sleeps.push_back(BottomRow());
    sleepAttrs.push_back(BottomAttrs());
    inner_.Sleep(ms);
  }
  void Bell() override { inner_.Bell(); }
  void WriteStdout(std::string_view text) override { inner_.WriteStdout(text); }
  void WriteStderr(std::string_view text) override { inner_.WriteStderr(text); }
  int PendingSignal() override { return inner_.PendingSignal(); }

  std::vector<std::string> progress;    // the four cells in the brackets, at every search test
  std::vector<std::string> sleeps;      // the bottom row at every sleep
  std::vector<std::string> sleepAttrs;  // and its attributes

 private:
  std::string BottomRow() const {
    std::string row;
    const int r = video_.rows();
    for (int col = 1; col <= 80; ++col)
      row += static_cast<char>(video_.CharAt(VideoMemory::IndexOf(col, r)));
    return row;
  }
  std::string BottomAttrs() const {
    std::string attrs;
    const int r = video_.rows();
    for (int col = 1; col <= 80; ++col)
      attrs += static_cast<char>(video_.AttrAt(VideoMemory::IndexOf(col, r)));
    return attrs;
  }

  ConsoleBackend& inner_;
  VideoMemory& video_;
};

// A reader on the headless host's screen and keyboard, with its own console over a snooping
// backend. Open starts the program up to its key loop; Keys() scripts keys on the headless host,
// Continue runs the key loop until the script is used up.
class SearchTest : public ::testing::Test {
 protected:
  SearchTest()
      : snoop(hh.console().backend(), hh.video()),
        console(hh.video(), snoop, hh.exitChain()),
        pc(Adapter::kVga, console),
        host{hh.video(), console, pc, hh.printer(), hh.files()} {}

  void Open(std::vector<uint8_t> volumeImage) {
    image = std::move(volumeImage);
    reader = std::make_unique<Reader>(host, image, std::vector<std::string>{});
    EXPECT_TRUE(Run([this] { ProgramEntry(*reader); }));
  }
  // Runs the key loop over the keys scripted so far; true when it used them all up.
  bool Continue() {
    return Run([this] { RunKeyLoop(*reader); });
  }

  HeadlessHost& Keys() { return hh; }
  ReaderState& state() { return reader->state; }
  std::string Row(int row) const { return hh.RowText(row); }
  int rows() const { return reader->state.screenRows; }

  // The cells of the whole screen that show findAttr, as (column, row).
  std::vector<std::pair<int, int>> MarkedCells() const {
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= reader->state.screenRows; ++row)
      for (int col = 1; col <= 80; ++col)
        if (hh.AttrAt(col, row) == reader->state.findAttr) cells.emplace_back(col, row);
    return cells;
  }
  HeadlessHost hh;
  SnoopingBackend snoop;
  Console console;
  PcHardware pc;
  Host host;
  std::vector<uint8_t> image;
  std::unique_ptr<Reader> reader;

 private:
  template <class F>
  static bool Run(F&& f) {
    try {
      f();
    } catch (const ScriptExhausted&) {
      return true;
    } catch (const ProgramEnd&) {
      ADD_FAILURE() << "the program ended";
    }
    return false;
  }
};

// The cells first..last of a row, as (column, row).
inline std::vector<std::pair<int, int>> Cells(int first, int last, int row) {
  std::vector<std::pair<int, int>> cells;
  for (int col = first; col <= last; ++col) cells.emplace_back(col, row);
  return cells;
}

// Manuscript text of `count` lines "Line n" with some lines replaced, sections off the menu.
inline std::string Lines(int count, const std::vector<std::pair<int, std::string>>& replaced,
                         std::string_view directives = "@menu off\n") {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back("Line " + std::to_string(n));
  for (const auto& [n, text] : replaced) lines[static_cast<size_t>(n - 1)] = text;
  std::string text(directives);
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace reader::test
