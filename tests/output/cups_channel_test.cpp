// Printing through a real CUPS scheduler of the test's own (skipped where it cannot run).
#include <gtest/gtest.h>

#include <string>

#include "host/printer/cups_library.h"
#include "host/printer/cups_printer_channel.h"
#include "host/printer/default_printer_channel.h"
#include "tests/output/cups_queue_fixture.h"
#include "tests/output/private_cups.h"

namespace reader {
namespace {

using testing_support::PrivateCups;

// The process's scheduler; a queue per test.
class CupsChannel : public testing_support::CupsQueueTest {};

// Written bytes are held back until EndRun, which hands them over as one job; an empty run hands
// over nothing, so two jobs are expected from three EndRun calls.
TEST_F(CupsChannel, ARunBecomesOneRawJobWhenItEnds) {
  CupsPrinterChannel channel(library_, queue_);
  ASSERT_TRUE(channel.IsReady());
  // The literal is split because a hex escape would swallow the letters C, B and a as further
  // digits. The explicit length is needed to get past the zero byte, where the string would
  // otherwise end.
  const std::string first(
      "\x1b"
      "CB\r\n\x0c"
      "all 256\x00\xff",
      14);
  channel.Write(first.substr(0, 5));
  channel.Write(first.substr(5));
  EXPECT_EQ(cups_->OpenJobs(), "") << "no job is open before the run ends";
  channel.EndRun();
  channel.EndRun();  // a run with nothing in it makes no job
  channel.Write("second");
  channel.EndRun();
  ASSERT_TRUE(cups_->WaitForJobsDone());
  const auto jobs = cups_->CapturedJobs(queue_);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], first);
  EXPECT_EQ(jobs[1], "second");
}

// The same channel object is asked before and after each command, so an answer remembered from an
// earlier call would fail here. Each state is undone before the next one is set, which leaves a
// single cause for each refusal.
TEST_F(CupsChannel, StoppedRejectingOrMissingDestinationsAreNotReady) {
  CupsPrinterChannel channel(library_, queue_);
  EXPECT_TRUE(channel.IsReady());
  ASSERT_EQ(cups_->Run({"cupsdisable", queue_}), 0);
  EXPECT_FALSE(channel.IsReady()) << "a stopped queue";
  ASSERT_EQ(cups_->Run({"cupsenable", queue_}), 0);
  EXPECT_TRUE(channel.IsReady());
  ASSERT_EQ(cups_->Run({"cupsreject", queue_}), 0);
  EXPECT_FALSE(channel.IsReady()) << "a queue that rejects jobs";
  ASSERT_EQ(cups_->Run({"cupsaccept", queue_}), 0);
  EXPECT_TRUE(channel.IsReady());

  CupsPrinterChannel missing(library_, "no-such-queue");
  EXPECT_FALSE(missing.IsReady());
}

// The part after the slash is a CUPS instance, not a queue, so the job is looked up under the
// plain queue name.
TEST_F(CupsChannel, InstanceNamesItsQueue) {
  CupsPrinterChannel channel(library_, queue_ + "/draft");
  EXPECT_TRUE(channel.IsReady());
  channel.Write("instance");
  channel.EndRun();
  ASSERT_TRUE(cups_->WaitForJobsDone());
  const auto jobs = cups_->CapturedJobs(queue_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], "instance");
}

TEST_F(CupsChannel, UnsetPrinterUsesTheDefaultDestination) {
  ASSERT_TRUE(cups_->SetDefault(queue_));
  DefaultPrinterChannel channel(library_);
  ASSERT_TRUE(channel.IsReady());
  // The cast gives null for any other kind of channel, so this proves that the choice fell on CUPS
  // before anything is written.
  ASSERT_NE(dynamic_cast<CupsPrinterChannel*>(channel.chosen()), nullptr);
  channel.Write("to the default");
  channel.EndRun();
  ASSERT_TRUE(cups_->WaitForJobsDone());
  const auto jobs = cups_->CapturedJobs(queue_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], "to the default");
}

}  // namespace
}  // namespace reader
