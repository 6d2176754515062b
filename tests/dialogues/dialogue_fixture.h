#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/headless/headless_host.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {

// A reader set up on a 100-line volume without sections, waiting in its key loop, on which a
// dialogue is called directly.
class DialogueTest : public ::testing::Test {
 protected:
  explicit DialogueTest(std::string manuscript = "@output both\n" + NumberedLines(100),
                        TestReader::Options options = {})
      : t(manuscript, std::move(options)) {
    EXPECT_TRUE(t.Run().scriptExhausted);
    bottomBar = t.Row(rows());
  }

  // Runs a dialogue; false when it was still waiting for a key when the script ran out.
  template <class Dialogue>
  bool Finishes(Dialogue&& dialogue) {
    try {
      dialogue();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  int rows() { return t.state().screenRows; }
  Reader& r() { return t.reader(); }

  TestReader t;
  std::string bottomBar;  // the bottom row as the reader drew it
};

}  // namespace reader::test
