#include "host/windows/spooler_printer_channel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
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

std::string ReadWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "(missing)";
  char bytes[64] = {};
  const size_t length = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return std::string(bytes, length);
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
  EXPECT_EQ(ReadWhole(path), "one\r\ntwo\r\n");
  // A file that was there before keeps what it held.
  DevicePrinterChannel again(".\\" + path);
  EXPECT_TRUE(again.Write("three"));
  EXPECT_TRUE(again.Write("\r\n"));
  again.EndRun();
  EXPECT_EQ(ReadWhole(path), "one\r\ntwo\r\nthree\r\n");
  std::remove(path.c_str());
}

TEST(DevicePrinterChannel, AMissingDeviceIsNotReadyAndNeverCreated) {
  DevicePrinterChannel channel("\\\\.\\LPT9");
  EXPECT_FALSE(channel.IsReady());
  EXPECT_FALSE(channel.Write("x"));
  channel.EndRun();
}

// A stand-in for a printer that takes no bytes: a named pipe whose server reads nothing until
// told to, with a buffer far smaller than the runs written to it.
class PipeNobodyReads {
 public:
  PipeNobodyReads() {
    static int count = 0;
    name_ = "\\\\.\\pipe\\reader-printer-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++count);
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0,
                             kBuffer, 0, nullptr);
  }
  ~PipeNobodyReads() {
    if (reader_.joinable()) reader_.join();
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::string& name() const { return name_; }
  // Reads on a thread of its own, from now until the writer closes the pipe.
  void StartReading() {
    reader_ = std::thread([this] {
      char bytes[4096];
      DWORD read = 0;
      while (ReadFile(pipe_, bytes, sizeof bytes, &read, nullptr) && read > 0) {
        received_.append(bytes, read);
      }
    });
  }
  // What the reader received, once the writer has closed the pipe.
  const std::string& Received() {
    if (reader_.joinable()) reader_.join();
    return received_;
  }

  static constexpr DWORD kBuffer = 4096;

 private:
  std::string name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread reader_;
  std::string received_;
};

// The output wait of the console as a print run meets it: it counts its calls and, at the one
// numbered `at`, gives the write up (Esc, at every call from then on), ends the program
// (throws) or starts the pipe's reader and waits on.
struct ScriptedWait : OutputWait {
  enum class Action { kGiveUp, kEndProgram, kStartReading };
  ScriptedWait(int callAt, Action what, PipeNobodyReads* reading = nullptr)
      : at(callAt), action(what), pipe(reading) {}
  bool WaitForOutput(int fd, int pauseMs) override {
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(pauseMs, 0);  // the channel waits on its write itself
    ++calls;
    if (action == Action::kGiveUp && calls >= at) return false;  // Esc stays waiting
    if (calls != at) return true;
    switch (action) {
      case Action::kGiveUp:
        return false;
      case Action::kEndProgram:
        throw std::runtime_error("the program ends");
      case Action::kStartReading:
        pipe->StartReading();
        return true;
    }
    return true;
  }
  int at;
  Action action;
  PipeNobodyReads* pipe;
  int calls = 0;
};

TEST(DevicePrinterChannel, ADeviceThatTakesNoBytesIsWaitedOnUntilEscGivesTheWriteUp) {
  PipeNobodyReads pipe;
  ASSERT_TRUE(pipe.made());
  DevicePrinterChannel channel(pipe.name());
  ScriptedWait wait(5, ScriptedWait::Action::kGiveUp);
  channel.WaitWith(wait);
  const std::string run(64 * PipeNobodyReads::kBuffer, 'x');
  EXPECT_FALSE(channel.Write(run));
  EXPECT_EQ(wait.calls, 5);
  // The rest of the line meets the Esc still waiting: each write is given up at its first look.
  EXPECT_FALSE(channel.Write(run));
  EXPECT_EQ(wait.calls, 6);
  channel.EndRun();
  // What the pipe got before the write was given up, if anything (wine hands a pending write
  // over whole or not at all), and never the rest.
  pipe.StartReading();
  EXPECT_LT(pipe.Received().size(), run.size());
}

TEST(DevicePrinterChannel, AProgramEndDuringTheWaitCancelsTheWriteBeforeItLeaves) {
  PipeNobodyReads pipe;
  ASSERT_TRUE(pipe.made());
  auto channel = std::make_unique<DevicePrinterChannel>(pipe.name());
  ScriptedWait wait(3, ScriptedWait::Action::kEndProgram);
  channel->WaitWith(wait);
  {
    const std::string run(64 * PipeNobodyReads::kBuffer, 'y');
    EXPECT_THROW(channel->Write(run), std::runtime_error);
  }  // the bytes are gone: the write must be too
  pipe.StartReading();
  channel.reset();  // the run's end closes the pipe
  const std::string& received = pipe.Received();
  EXPECT_LT(received.size(), 64 * PipeNobodyReads::kBuffer);
  EXPECT_EQ(received.find_first_not_of('y'), std::string::npos);
}

TEST(DevicePrinterChannel, ADeviceThatTakesTheBytesLateGetsThemAllInOrder) {
  PipeNobodyReads pipe;
  ASSERT_TRUE(pipe.made());
  DevicePrinterChannel channel(pipe.name());
  ScriptedWait wait(4, ScriptedWait::Action::kStartReading, &pipe);
  channel.WaitWith(wait);
  std::string run;
  for (int k = 0; run.size() < 100 * PipeNobodyReads::kBuffer; ++k) run += std::to_string(k) + ' ';
  EXPECT_TRUE(channel.Write(run.substr(0, 10)));  // the buffer takes a short write at once
  EXPECT_TRUE(channel.Write(run.substr(10)));
  EXPECT_GE(wait.calls, 4);
  channel.EndRun();
  EXPECT_TRUE(pipe.Received() == run) << pipe.Received().size() << " of " << run.size();
}

}  // namespace
}  // namespace reader
