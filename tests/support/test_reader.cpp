/*
 * Builds a reader over a packed volume on a headless host and runs the program until it ends or
 * the key script is used up. Both endings arrive as exceptions, which Run turns into a RunResult,
 * so the screen and state stay there to be examined.
 */
#include "tests/support/test_reader.h"

#include "app/start_up.h"
#include "host/program_end.h"
#include "tests/support/volume_builder.h"

namespace reader::test {

namespace {

HeadlessHost::Options HostOptions(const TestReader::Options& options) {
  HeadlessHost::Options host;
  host.adapter = options.adapter;
  host.rows = options.rows;
  return host;
}

}  // namespace

TestReader::TestReader(std::string_view manuscript, Options options)
    : TestReader(MakeVolume(manuscript), std::move(options)) {}

// Members are initialised in declaration order: the host exists and image_ holds the bytes before
// reader_ is given both.
TestReader::TestReader(std::vector<uint8_t> image, Options options)
    : host(HostOptions(options)),
      image_(std::move(image)),
      reader_(host.host(), image_, std::move(options.args), std::move(options.options)) {}

RunResult TestReader::Run() {
  RunResult result;
  try {
    ProgramEntry(reader_);
  } catch (const ScriptExhausted&) {
    result.scriptExhausted = true;
  } catch (const ProgramEnd& end) {
    result.ended = true;
    result.exitCode = end.exitCode;
  }
  return result;
}

std::string TestReader::Text(int col, int row, int length) const {
  return Row(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
}

// An empty range, first above last, gives true.
bool TestReader::AttrRun(int first, int last, int row, uint8_t attr) const {
  for (int col = first; col <= last; ++col) {
    if (Attr(col, row) != attr) return false;
  }
  return true;
}

}  // namespace reader::test
