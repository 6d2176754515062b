// In the sanitizer build: a sanitizer's report on a program in a tmux pane fails the test that
// drives the pane, whatever the test itself checked.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/e2e/tmux_pane.h"

namespace reader::e2e {
namespace {

TEST(TmuxPaneSanitizerReports, AReportOnAProgramInThePaneFailsTheTest) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  EXPECT_NONFATAL_FAILURE(
      {
        TmuxPane pane(25, ShellQuote(READER_SANITIZER_FAULT) +
                              "; echo $? > code.tmp; mv code.tmp code.txt; exec sleep 600");
        EXPECT_TRUE(pane.WaitForFile("code.txt"));
      },
      "AddressSanitizer: heap-buffer-overflow");
}

}  // namespace
}  // namespace reader::e2e
