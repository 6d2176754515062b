// The printer channels that READER_PRINTER chooses: a device or file path, a CUPS destination
// and the default printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/printer/cups_library.h"
#include "host/printer/cups_printer_channel.h"
#include "host/printer/default_printer_channel.h"
#include "host/printer/device_printer_channel.h"
#include "host/printer/make_printer_channel.h"
#include "tests/support/stalled_pipe.h"

namespace reader {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PrinterFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/reader-printer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(PrinterFolder, FileIsCreatedByTheFirstBytePrintedAndEachRunIsAppended) {
  const fs::path file = folder_ / "out.prn";
  DevicePrinterChannel channel(file.string());

  EXPECT_TRUE(channel.IsReady());
  EXPECT_FALSE(fs::exists(file)) << "the ready test must not create the file";
  channel.EndRun();
  EXPECT_FALSE(fs::exists(file)) << "a run that printed nothing leaves no file";

  EXPECT_TRUE(
      channel.Write(std::string("\x1b"
                                "E\r\n",
                                4)));
  EXPECT_EQ(ReadAll(file), std::string("\x1b"
                                       "E\r\n",
                                       4))
      << "bytes are written as they come";
  EXPECT_TRUE(channel.Write(std::string("a\0b", 3)));
  channel.EndRun();
  EXPECT_TRUE(channel.IsReady());
  EXPECT_TRUE(channel.Write("second run"));
  channel.EndRun();
  EXPECT_EQ(ReadAll(file), std::string("\x1b"
                                       "E\r\na\0bsecond run",
                                       17));
}

TEST_F(PrinterFolder, ReadyTestOfPaths) {
  std::ofstream(folder_ / "existing") << "kept";
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool ready;
  };
  const Case cases[] = {
      {(folder_ / "existing").string(), true},
      {(folder_ / "new.prn").string(), true},
      {(folder_ / "no-such-folder" / "out.prn").string(), false},
      {folder_.string(), false},             // a folder is no printer
      {(folder_ / "pipe").string(), false},  // nobody reads it: not ready, no hang
      {"/dev/null", true},
      {"/dev/reader-no-such-printer", false},  // a missing device is not created
  };
  for (const Case& c : cases) {
    DevicePrinterChannel channel(c.path);
    EXPECT_EQ(channel.IsReady(), c.ready) << c.path;
  }
  EXPECT_EQ(ReadAll(folder_ / "existing"), "kept");
  EXPECT_FALSE(fs::exists(folder_ / "new.prn"));
}

TEST_F(PrinterFolder, WritesToAMissingDeviceOrFolderFailWithoutCreatingAnything) {
  DevicePrinterChannel device("/dev/reader-no-such-printer");
  EXPECT_FALSE(device.Write("x"));
  device.EndRun();
  EXPECT_FALSE(fs::exists("/dev/reader-no-such-printer"));

  DevicePrinterChannel file((folder_ / "missing" / "out.prn").string());
  EXPECT_FALSE(file.Write("x"));
  EXPECT_FALSE(file.Write("y"));
  file.EndRun();
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST(ParallelPortStatus, ReadyMeansNotBusySelectedPaperAndNoError) {
  // The register's error line (08h) is set when there is no error.
  struct Case {
    int status;
    bool ready;
  };
  const Case cases[] = {
      {0x98, true},  {0xDF, true},  // acknowledge and the low bits are ignored
      {0x90, false},                // error line low: an error
      {0x18, false},                // busy
      {0xB8, false},                // out of paper
      {0x88, false},                // not selected
      {0x00, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DevicePrinterChannel::StatusRegisterReady(c.status), c.ready) << std::hex << c.status;
  }
}

TEST(UsbPrinterStatus, ReadyMeansSelectedPaperAndNoError) {
  // The USB printer class's port status: bit 3 no error, bit 4 selected, bit 5 paper empty; no
  // busy bit.
  struct Case {
    int status;
    bool ready;
  };
  const Case cases[] = {
      {0x18, true},  {0x1F, true}, {0xD8, true},  // the other bits are ignored
      {0x10, false},                              // an error
      {0x38, false},                              // paper empty
      {0x08, false},                              // not selected
      {0x00, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DevicePrinterChannel::UsbPortStatusReady(c.status), c.ready) << std::hex << c.status;
  }
}

TEST(PrinterStatusKind, UsbPrintersAndParallelPortsAreToldApartByTheirDevice) {
  using Kind = DevicePrinterChannel::StatusKind;
  struct Case {
    dev_t device;
    Kind kind;
  };
  const Case cases[] = {
      {makedev(180, 0), Kind::kUsbPrinter},   // /dev/usb/lp0
      {makedev(180, 15), Kind::kUsbPrinter},  // /dev/usb/lp15
      {makedev(6, 0), Kind::kParallelPort},   // /dev/lp0
      {makedev(6, 2), Kind::kParallelPort},   // /dev/lp2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DevicePrinterChannel::StatusKindOf(c.device), c.kind) << major(c.device);
  }
  // A ready USB printer's status is no ready parallel port and the other way round.
  EXPECT_TRUE(DevicePrinterChannel::UsbPortStatusReady(0x18));
  EXPECT_FALSE(DevicePrinterChannel::StatusRegisterReady(0x18));
}

// Gives a waiting write up after a number of waits, as Esc would.
class CountedWait : public OutputWait {
 public:
  explicit CountedWait(int waitsBeforeEsc) : left_(waitsBeforeEsc) {}
  bool WaitForOutput(int /*fd*/, int /*pauseMs*/) override {
    ++waits;
    return left_-- > 0;
  }
  int waits = 0;

 private:
  int left_;
};

TEST_F(PrinterFolder, AStalledPipeIsWaitedOnAndAPipeWithoutReaderFailsAtOnce) {
  test::HangGuard guard;
  const fs::path pipe = folder_ / "printer";
  {
    const test::StalledPipe stalled(pipe);
    DevicePrinterChannel channel(pipe.string());
    CountedWait wait(2);
    channel.WaitWith(wait);
    ASSERT_TRUE(channel.IsReady());
    const std::string line(200, 'x');
    bool failed = false;
    for (int i = 0; i < 2000 && !failed; ++i) failed = !channel.Write(line);
    EXPECT_TRUE(failed);
    EXPECT_EQ(wait.waits, 3);
    EXPECT_GT(stalled.Held(), test::StalledPipe::kCapacity - line.size()) << "the pipe is full";
    channel.EndRun();
  }
  // The reader that made the ready test pass has gone when the run opens the pipe.
  DevicePrinterChannel channel(pipe.string());
  const int oneShot = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(oneShot, 0);
  EXPECT_TRUE(channel.IsReady());
  close(oneShot);
  EXPECT_FALSE(channel.Write("x"));
  channel.EndRun();
}

TEST(MakePrinterChannel, ValueChoosesPathCupsOrDefault) {
  struct Case {
    const char* value;
    enum { kPath, kCups, kDefault } kind;
  };
  const Case cases[] = {
      {"/dev/usb/lp0", Case::kPath}, {"./out.prn", Case::kPath},     {"../out.prn", Case::kPath},
      {"office", Case::kCups},       {"office/duplex", Case::kCups}, {".hidden", Case::kCups},
      {"out.prn", Case::kCups},      {"", Case::kDefault},           {nullptr, Case::kDefault},
  };
  for (const Case& c : cases) {
    const std::string label = c.value != nullptr ? c.value : "(unset)";
    auto channel = MakePrinterChannel(c.value);
    ASSERT_NE(channel, nullptr) << label;
    auto* path = dynamic_cast<DevicePrinterChannel*>(channel.get());
    EXPECT_EQ(path != nullptr, c.kind == Case::kPath) << label;
    if (path != nullptr) {
      EXPECT_EQ(path->path(), c.value);
    }
  }
}

TEST(CupsWithoutLibrary, EveryDestinationIsNotReadyAndTheDefaultIsTheParallelPort) {
  CupsLibrary missing("libreader-no-such-cups.so.2");
  EXPECT_FALSE(missing.Load());
  EXPECT_FALSE(missing.DefaultDestination().has_value());

  CupsPrinterChannel cups(missing, "office");
  EXPECT_FALSE(cups.IsReady());
  EXPECT_TRUE(cups.Write("collected"));  // collected until the run ends, then refused
  cups.EndRun();

  DefaultPrinterChannel fallback(missing);
  fallback.IsReady();
  auto* device = dynamic_cast<DevicePrinterChannel*>(fallback.chosen());
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->path(), "/dev/lp0");
}

}  // namespace
}  // namespace reader
