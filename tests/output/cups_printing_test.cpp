// The print command through a real CUPS queue of the test's own scheduler.
#include <gtest/gtest.h>

#include <string>

#include "host/printer/cups_library.h"
#include "host/printer/cups_printer_channel.h"
#include "tests/output/cups_queue_fixture.h"
#include "tests/output/output_fixture.h"
#include "tests/output/private_cups.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

using testing_support::PrivateCups;

// Calls back when a form feed (the Epson page end) is about to be sent.
class WatchedPrinter : public PrinterChannel {
 public:
  // Only a reference to the inner channel is kept, so that channel must outlive this one.
  WatchedPrinter(PrinterChannel& inner, std::function<void()> atPageEnd)
      : inner_(inner), atPageEnd_(std::move(atPageEnd)) {}
  bool IsReady() override { return inner_.IsReady(); }
  bool Write(std::string_view bytes) override {
    // The callback runs before the bytes are passed on, so it sees the queue as it was before this
    // page end reached the inner channel. It runs once per Write, however many form feeds the
    // chunk holds.
    if (bytes.find('\x0c') != std::string_view::npos) atPageEnd_();
    return inner_.Write(bytes);
  }
  void EndRun() override { inner_.EndRun(); }
  // Passed through so that a job refused in EndRun is still reported to the caller.
  bool LastRunTaken() const override { return inner_.LastRunTaken(); }

 private:
  PrinterChannel& inner_;
  std::function<void()> atPageEnd_;
};

class CupsPrinting : public testing_support::CupsQueueTest {};

const std::string kVolume = "@output print\n@margin 4\n@menu off\nBefore\n@section One\n" +
                            NumberedLines(70, "<b>one</b> \xcd ") + "@section Two\n" +
                            NumberedLines(5, "two ");

// The same keys drive one reader with the file printer and one with the CUPS channel; the file's
// bytes are the expected job.
TEST_F(CupsPrinting, SectionPrintsAsOneJobWithTheFilePrintersBytes) {
  for (const char* keys : {"PES\rN", "PHS20\rN"}) {
    OutputReader file(kVolume, PrinterKind::kFile);
    file.host.Type(keys);
    ASSERT_TRUE(file.Run());

    CupsPrinterChannel channel(library_, queue_);
    OutputReader cups(kVolume, PrinterKind::kRecorder, {}, {.printer = &channel});
    cups.host.Type(keys);
    ASSERT_TRUE(cups.Run());
    ASSERT_TRUE(cups_->WaitForJobsDone());
    const auto jobs = cups_->CapturedJobs(queue_);
    ASSERT_FALSE(jobs.empty());
    // Without a minimum size, two nearly empty outputs would pass as equal.
    ASSERT_GT(file.Printed().size(), 1000u);
    // The queue still holds the job of the first key sequence on the second pass, so only the
    // newest is compared. The total of two after the loop shows that each run made one job.
    EXPECT_EQ(jobs.back(), file.Printed()) << keys;
  }
  EXPECT_EQ(cups_->CapturedJobs(queue_).size(), 2u);
}

TEST_F(CupsPrinting, StoppedQueueIsNotReady) {
  ASSERT_EQ(cups_->Run({"cupsdisable", queue_}), 0);
  CupsPrinterChannel channel(library_, queue_);
  OutputReader t(kVolume, PrinterKind::kRecorder, {}, {.printer = &channel});
  t.host.Type("P");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.BottomRow().substr(0, 34), "  Printer not ready.  Press Esc.  ");
  EXPECT_EQ(t.host.bells(), 1);
}

TEST_F(CupsPrinting, NoJobIsOpenWhileThePauseQuestionWaits) {
  CupsPrinterChannel channel(library_, queue_);
  // Both starting values differ from the expected ones, so the test fails if no form feed ever
  // arrives. Later page ends overwrite them, leaving the state at the last one.
  std::string openAtPageEnd = "not asked";
  size_t jobsAtPageEnd = 99;
  WatchedPrinter watched(channel, [&] {
    openAtPageEnd = cups_->OpenJobs();
    jobsAtPageEnd = cups_->CapturedJobs(queue_).size();
  });
  OutputReader t(kVolume, PrinterKind::kRecorder, {}, {.printer = &watched});
  t.host.Type("PES\r\rY");  // pause after each page, yes at the first page end
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(openAtPageEnd, "");
  EXPECT_EQ(jobsAtPageEnd, 0u);
  ASSERT_TRUE(cups_->WaitForJobsDone());
  EXPECT_EQ(cups_->CapturedJobs(queue_).size(), 1u);
}

// The queue accepts jobs when printing starts and rejects them from the first form feed on. The
// refusal therefore shows only when the finished run is handed over, and the message has to come
// from that result, not from the ready test at the start.
TEST_F(CupsPrinting, JobRefusedAtTheHandOverSaysPrinterNotReadyAfterTheRun) {
  CupsPrinterChannel channel(library_, queue_);
  WatchedPrinter watched(channel, [&] { ASSERT_EQ(cups_->Run({"cupsreject", queue_}), 0); });
  OutputReader t(kVolume, PrinterKind::kRecorder, {}, {.printer = &watched});
  t.host.Type("PES\r\rY");  // pause after each page
  t.host.Key('Y', 1000);    // continue; meanwhile the queue started rejecting jobs
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.BottomRow().substr(0, 34), "  Printer not ready.  Press Esc.  ");
  EXPECT_EQ(t.host.bells(), 1);
  EXPECT_TRUE(cups_->CapturedJobs(queue_).empty());
}

}  // namespace
}  // namespace reader::test
