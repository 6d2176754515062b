#include "host/windows/spooler_printer_channel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/printer/make_printer_channel.h"

namespace reader {
namespace {

// Stands in for the spooler: printers by name with their status bits, the jobs handed over.
struct FakeSpoolerState {
  std::optional<std::string> defaultPrinter;
  std::map<std::string, uint32_t> printers;
  bool refuseJobs = false;
  std::vector<std::pair<std::string, std::string>> jobs;
};

class FakeSpooler : public Spooler {
 public:
  explicit FakeSpooler(FakeSpoolerState& state) : state_(state) {}
  std::optional<std::string> DefaultPrinter() override { return state_.defaultPrinter; }
  std::optional<uint32_t> Status(const std::string& printer) override {
    const auto it = state_.printers.find(printer);
    if (it == state_.printers.end()) return std::nullopt;
    return it->second;
  }
  bool PrintRawJob(const std::string& printer, std::string_view bytes) override {
    if (state_.refuseJobs || !state_.printers.contains(printer)) return false;
    state_.jobs.emplace_back(printer, std::string(bytes));
    return true;
  }

 private:
  FakeSpoolerState& state_;
};

constexpr uint32_t kPaused = 0x1, kPaperOut = 0x10, kOffline = 0x80, kBusy = 0x200,
                   kPrinting = 0x400;

TEST(SpoolerPrinterChannel, ReadyOnlyWhenThePrinterOpensWithoutAFault) {
  struct Case {
    const char* name;
    std::optional<uint32_t> status;  // nothing: no such printer
    bool ready;
  };
  const Case cases[] = {
      {"idle", 0u, true},
      {"busy", kBusy, true},
      {"printing", kPrinting, true},
      {"paused", kPaused, false},
      {"paper out", kPaperOut, false},
      {"offline", kOffline, false},
      {"missing", std::nullopt, false},
  };
  for (const Case& c : cases) {
    FakeSpoolerState state;
    if (c.status) state.printers["Laser"] = *c.status;
    SpoolerPrinterChannel channel("Laser", std::make_unique<FakeSpooler>(state));
    EXPECT_EQ(channel.IsReady(), c.ready) << c.name;
  }
}

TEST(SpoolerPrinterChannel, EachRunIsOneRawJobOfTheDefaultPrinter) {
  FakeSpoolerState state;
  state.defaultPrinter = "Office";
  state.printers["Office"] = 0;
  SpoolerPrinterChannel channel("", std::make_unique<FakeSpooler>(state));
  EXPECT_TRUE(channel.IsReady());
  EXPECT_TRUE(
      channel.Write("\x1b"
                    "E"));
  EXPECT_TRUE(channel.Write("page one\r\n\f"));
  EXPECT_TRUE(state.jobs.empty());  // nothing leaves before the run ends
  channel.EndRun();
  EXPECT_TRUE(channel.LastRunTaken());
  channel.Write("second");
  channel.EndRun();
  channel.EndRun();  // a run without bytes is no job
  ASSERT_EQ(state.jobs.size(), 2u);
  EXPECT_EQ(state.jobs[0], (std::pair<std::string, std::string>{"Office",
                                                                "\x1b"
                                                                "Epage one\r\n\f"}));
  EXPECT_EQ(state.jobs[1].second, "second");
}

TEST(SpoolerPrinterChannel, NoDefaultPrinterOrARefusedJobIsNotTaken) {
  FakeSpoolerState state;
  SpoolerPrinterChannel none("", std::make_unique<FakeSpooler>(state));
  EXPECT_FALSE(none.IsReady());
  none.Write("x");
  none.EndRun();
  EXPECT_FALSE(none.LastRunTaken());

  state.printers["Laser"] = 0;
  state.refuseJobs = true;
  SpoolerPrinterChannel refused("Laser", std::make_unique<FakeSpooler>(state));
  refused.Write("x");
  refused.EndRun();
  EXPECT_FALSE(refused.LastRunTaken());
  EXPECT_TRUE(state.jobs.empty());
}

TEST(MakePrinterChannel, ReaderPrinterNamesASpoolerPrinterADeviceOrAFile) {
  struct Case {
    const char* value;  // null: unset
    bool device;
  };
  const Case cases[] = {
      {nullptr, false},       {"", false},
      {"HP LaserJet", false}, {"\\\\server\\Laser", false},
      {"LPT1", true},         {"lpt2:", true},
      {"COM1", true},         {"PRN", true},
      {"\\\\.\\LPT1", true},  {"C:\\print.prn", true},
      {".\\out.prn", true},   {"/print.prn", true},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<PrinterChannel> channel = MakePrinterChannel(c.value);
    const bool device = dynamic_cast<DevicePrinterChannel*>(channel.get()) != nullptr;
    EXPECT_EQ(device, c.device) << (c.value ? c.value : "(unset)");
    if (!c.device) {
      EXPECT_NE(dynamic_cast<SpoolerPrinterChannel*>(channel.get()), nullptr);
    }
  }
}

TEST(DevicePrinterChannel, AFileGetsEveryRunAppended) {
  const std::string path = "reader-device-channel-test.prn";
  std::remove(path.c_str());
  DevicePrinterChannel channel(".\\" + path);
  EXPECT_TRUE(channel.IsReady());  // the folder is there; the file is made by the first byte
  for (const char* run : {"one\r\n", "two\r\n"}) {
    EXPECT_TRUE(channel.Write(run));
    channel.EndRun();
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char bytes[32] = {};
  const size_t length = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  std::remove(path.c_str());
  EXPECT_EQ(std::string(bytes, length), "one\r\ntwo\r\n");
}

TEST(DevicePrinterChannel, AMissingDeviceIsNotReadyAndNeverCreated) {
  DevicePrinterChannel channel("\\\\.\\LPT9");
  EXPECT_FALSE(channel.IsReady());
  EXPECT_FALSE(channel.Write("x"));
  channel.EndRun();
}

}  // namespace
}  // namespace reader
