/*
 * Checks the simulated host itself: the adapter and screen size it is built with, its key script,
 * its captured output and its scratch folder. Keys queued by Key or Type are consumed through the
 * console's KeyPressed and ReadKey, while the host keeps count of the key tests and of the keys
 * left. Each test builds its own host, so no script, screen or file carries over to the next.
 */
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace reader {
namespace {

TEST(HeadlessHost, EveryAdapterAndRowCount) {
  for (Adapter adapter : {Adapter::kMonochrome, Adapter::kCga, Adapter::kEga, Adapter::kVga}) {
    for (int rows : {25, 43, 50}) {
      HeadlessHost::Options options;
      options.adapter = adapter;
      options.rows = rows;
      HeadlessHost h(options);
      EXPECT_EQ(h.video().rows(), rows);
      EXPECT_EQ(h.console().windowBottom(), rows);
      EXPECT_EQ(h.pc().adapter(), adapter);
      // A monochrome adapter runs text in mode 7, the colour adapters in mode 3.
      EXPECT_EQ(h.pc().videoMode(), adapter == Adapter::kMonochrome ? 7 : 3);
      h.console().GotoXY(80, rows);
      h.console().Write("x");  // the last cell wraps and scrolls the screen
      EXPECT_EQ(h.CharAt(80, rows - 1), 'x');
    }
  }
}

TEST(HeadlessHost, KeyShowsAfterItsPolls) {
  HeadlessHost h;
  // The second argument is the number of key tests that find nothing: with 2, the third test sees
  // the key. The failed tests count in keyTests too.
  h.Key('a', 2);
  EXPECT_FALSE(h.console().KeyPressed());
  EXPECT_FALSE(h.console().KeyPressed());
  EXPECT_TRUE(h.console().KeyPressed());
  EXPECT_EQ(h.keyTests(), 3);
  EXPECT_EQ(h.console().ReadKey(), 'a');
  EXPECT_EQ(h.pendingKeys(), 0u);
}

TEST(HeadlessHost, ReadingPastTheScriptThrows) {
  HeadlessHost h;
  h.Type("ab");
  EXPECT_EQ(h.console().ReadKey(), 'a');
  EXPECT_EQ(h.console().ReadKey(), 'b');
  EXPECT_THROW(h.console().ReadKey(), ScriptExhausted);
}

TEST(HeadlessHost, KeyWaitHookSeesReadsNotTests) {
  HeadlessHost h;
  int waits = 0;
  // The hook runs when a read has to fetch a key itself, and before the throw when the script is
  // empty, which makes the second wait.
  h.OnKeyWait([&] { ++waits; });
  h.Type("ab");
  EXPECT_TRUE(h.console().KeyPressed());  // a test that takes the key: no wait
  EXPECT_EQ(h.console().ReadKey(), 'a');  // the key the test took: no wait either
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(h.console().ReadKey(), 'b');
  EXPECT_EQ(waits, 1);
  EXPECT_THROW(h.console().ReadKey(), ScriptExhausted);  // waiting with nothing left
  EXPECT_EQ(waits, 2);
}

TEST(HeadlessHost, RowTextStdoutAndPrinter) {
  HeadlessHost h;
  h.console().GotoXY(1, 2);
  h.console().Write("Hello");
  EXPECT_EQ(h.RowText(2), "Hello" + std::string(75, ' '));
  h.console().WriteStdout("Valid colours 0..18\n");
  EXPECT_EQ(h.standardOutput(), "Valid colours 0..18\n");
  EXPECT_TRUE(h.printer().IsReady());
  // The literal is split because E is a hex digit: "\x1BE" would be read as one escape.
  h.printer().Write(
      "\x1B"
      "E");
  h.printer().EndRun();
  EXPECT_EQ(h.printedBytes(),
            "\x1B"
            "E");
  EXPECT_EQ(h.printRuns(), 1);
  h.setPrinterReady(false);
  EXPECT_FALSE(h.host().printer.IsReady());
}

TEST(HeadlessHost, FilesStayInScratchRemovedAtTheEnd) {
  // Kept outside the block, since the path is still needed after the host's destructor has removed
  // the folder.
  std::filesystem::path scratch;
  {
    HeadlessHost h;
    scratch = h.scratch();
    ASSERT_TRUE(std::filesystem::is_directory(scratch));
    ASSERT_TRUE(h.files().Create("out.txt"));
    ASSERT_TRUE(h.files().Write("abc"));
    ASSERT_TRUE(h.files().Close());
    EXPECT_EQ(std::filesystem::file_size(scratch / "out.txt"), 3u);
    EXPECT_FALSE(h.files().Create("/tmp/x.txt"));
    EXPECT_FALSE(h.files().Create("../x.txt"));
  }
  EXPECT_FALSE(std::filesystem::exists(scratch));
}

}  // namespace
}  // namespace reader
