// CUPS calls against a server that accepts the connection and never answers: each ends at the
// time limit, or at once on Ctrl-C, with "Printer not ready" for the print command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/printer/cups_library.h"
#include "host/printer/cups_printer_channel.h"
#include "host/printer/default_printer_channel.h"
#include "tests/output/output_fixture.h"
#include "tests/output/silent_server.h"

namespace reader::test {
namespace {

using namespace std::chrono_literals;

const std::string kVolume = "@output print\n@menu off\nOne line\n";

class SilentCupsServer : public ::testing::Test {
 protected:
  // The server address must be in the environment before CUPS is used. LPDEST and PRINTER can name
  // a default destination themselves, so they are cleared to make the default depend on the silent
  // server.
  void SetUp() override {
    setenv("CUPS_SERVER", server_.socketPath().c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    if (!CupsLibrary().Load()) GTEST_SKIP() << "libcups.so.2 is not installed (package libcups2)";
  }
  // As a member it exists before SetUp reads its socket path and lives until the test body is
  // done.
  testing_support::SilentServer server_;
};

TEST_F(SilentCupsServer, EveryQuestionAndJobEndsAtTheTimeLimit) {
  // The short limit applies to each call, so the waits add up.
  CupsLibrary cups("libcups.so.2", 300ms);
  EXPECT_FALSE(cups.IsReady("office"));
  EXPECT_EQ(cups.DefaultDestination(), std::nullopt);
  EXPECT_FALSE(cups.SubmitRawJob("office", "bytes", "reader"));
  DefaultPrinterChannel unset(cups);
  EXPECT_FALSE(unset.IsReady()) << "no default destination found: /dev/lp0, not there";
}

TEST_F(SilentCupsServer, AStopRequestWhileWaitingEndsTheWait) {
  // With a limit of a day, only the stop request can end the wait in time.
  CupsLibrary cups("libcups.so.2", 24h);
  int asked = 0;
  // Answers no three times and yes from the fourth call on. The counter is reset between the calls
  // below so that each has to start waiting before it is stopped.
  cups.SetStopWaiting([&asked] { return ++asked > 3; });
  EXPECT_FALSE(cups.IsReady("office"));
  asked = 0;
  EXPECT_FALSE(cups.SubmitRawJob("office", "bytes", "reader"));
  asked = 0;
  EXPECT_EQ(cups.DefaultDestination(), std::nullopt);
}

TEST_F(SilentCupsServer, PrintCommandSaysPrinterNotReadyAtTheTimeLimit) {
  CupsLibrary cups("libcups.so.2", 300ms);
  CupsPrinterChannel channel(cups, "office");
  OutputReader t(kVolume, PrinterKind::kRecorder, {}, {.printer = &channel});
  t.host.Type("P");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.BottomRow().substr(0, 34), "  Printer not ready.  Press Esc.  ");
  EXPECT_EQ(t.host.bells(), 1);
}

TEST_F(SilentCupsServer, CtrlCWhileTheReadyTestWaitsEndsTheProgram) {
  // The limit is out of reach again, so the false result and exit code 255 must come from the key,
  // not from a timeout that would lead to the printer message.
  CupsLibrary cups("libcups.so.2", 24h);
  CupsPrinterChannel channel(cups, "office");
  OutputReader t(kVolume, PrinterKind::kRecorder, {}, {.printer = &channel});
  t.host.Type("P");
  t.host.Key(3, 5);  // pressed while the ready test waits
  EXPECT_FALSE(t.Run());
  EXPECT_EQ(t.exitCode, 255);
}

}  // namespace
}  // namespace reader::test
