// The headless host's screen for a script of keys, for the browser tests to compare the page
// with: the reader on the volume linked in (the same manuscript as the page's), the keys given
// on the command line, run until it waits for a key after the last one or ends. Prints one JSON
// object: the rows, every cell as four hex digits (character, attribute), the cursor, whether
// the program ended, the files send-to-file made (their bytes in hex) and the printed text as
// the page hands it to the print dialog (UTF-8, in hex).
//
//   web_reference [--rows=N] [--utf8-files] [--mouse] [--printer-not-ready] KEY...
//
// KEY: c:N a character code (decimal), x:N an extended key's scan code (hex), t:TEXT typed
// characters, m:A,C,R a mouse event (A: 0 a press, 1 the wheel up, 2 down; at column C, row R).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/video_memory.h"
#include "host/web/print_text.h"
#include "tests/support/test_reader.h"
#include "ui/embedded_volume.h"

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out.push_back(kDigits[static_cast<uint8_t>(c) >> 4]);
    out.push_back(kDigits[static_cast<uint8_t>(c) & 15]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using reader::test::TestReader;
  TestReader::Options options;
  std::vector<std::string_view> keys;
  bool printerReady = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--rows=")) {
      options.rows = std::atoi(argv[i] + 7);
    } else if (arg == "--utf8-files") {
      options.options.utf8Files = true;
    } else if (arg == "--mouse") {
      options.options.mouse = true;
    } else if (arg == "--printer-not-ready") {
      printerReady = false;
    } else {
      keys.push_back(arg);
    }
  }
  const auto image = reader::EmbeddedVolumeImage();
  int action = 0;
  TestReader t(std::vector<uint8_t>(image.begin(), image.end()), options);
  t.host.setPrinterReady(printerReady);
  for (const std::string_view key : keys) {
    const std::string value(key.substr(2));
    if (key.starts_with("c:")) {
      t.host.Key(static_cast<uint8_t>(std::stoi(value)));
    } else if (key.starts_with("x:")) {
      t.host.Extended(static_cast<uint8_t>(std::stoi(value, nullptr, 16)));
    } else if (key.starts_with("t:")) {
      t.host.Type(value);
    } else if (reader::MouseEvent m;
               key.starts_with("m:") &&
               std::sscanf(value.c_str(), "%d,%d,%d", &action, &m.column, &m.row) == 3) {
      m.action = static_cast<reader::MouseEvent::Action>(action);
      t.host.Mouse(m);
    } else {
      std::fprintf(stderr, "web_reference: no key %s\n", value.c_str());
      return 2;
    }
  }
  const reader::test::RunResult result = t.Run();
  std::string cells;
  const int count = t.host.video().cellCount();
  for (int i = 0; i < count; ++i) {
    const char cell[2] = {static_cast<char>(t.host.video().CharAt(i)),
                          static_cast<char>(t.host.video().AttrAt(i))};
    cells += Hex(std::string_view(cell, 2));
  }
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(t.host.scratch())) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    files += std::string(files.empty() ? "" : ",") + "\"" + entry.path().filename().string() +
             "\":\"" + Hex(bytes) + "\"";
  }
  std::printf(
      "{\"rows\":%d,\"cells\":\"%s\",\"cursor\":{\"column\":%d,\"row\":%d,\"visible\":%s},"
      "\"ended\":%s,\"files\":{%s},\"printed\":\"%s\"}\n",
      t.host.video().rows(), cells.c_str(), t.host.cursorColumn(), t.host.cursorRow(),
      t.host.cursorVisible() ? "true" : "false", result.ended ? "true" : "false", files.c_str(),
      Hex(reader::PrintedText(t.host.printedBytes())).c_str());
  return 0;
}
