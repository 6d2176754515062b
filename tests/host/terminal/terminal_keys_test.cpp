// The terminal backend's keys from the bytes a terminal sends: a pseudo-terminal with the
// reader's terminal screen on it, bytes written to its master side in bursts (each burst read
// before the next is sent), the keys the backend then delivers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/signal_watch.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/terminal_key_bytes.h"
#include "host/terminal/terminal_screen.h"
#include "host/video_memory.h"
#include "tests/host/terminal/key_text.h"

namespace reader {
namespace {

class TerminalKeys {
 public:
  explicit TerminalKeys(const std::string& term) {
    std::setlocale(LC_ALL, "C.UTF-8");
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    out_ = fdopen(slave_, "w");
    in_ = fdopen(dup(slave_), "r");
    TerminalScreen::Options options;
    options.input = in_;
    options.output = out_;
    options.term = term;
    screen_ = std::make_unique<TerminalScreen>(options);
    backend_ = std::make_unique<TerminalBackend>(video_, *screen_, signals_);
    // What the screen sends is read away, so that drawing never blocks.
    drain_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd fd = {master_, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
    backend_->KeyWaiting();  // takes the terminal over: raw mode
  }
  ~TerminalKeys() {
    backend_.reset();
    screen_.reset();
    StopDrain();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
  }

  // Sends each burst once the one before has been read; the keys delivered.
  std::string Keys(const std::vector<std::string>& bursts) {
    std::string keys;
    for (const std::string& burst : bursts) {
      Type(burst);
      while (backend_->KeyWaiting()) keys += KeyText(backend_->TakeKey());
    }
    return keys;
  }

  // Sends first, then second 100 ms later while the backend waits for the rest of a sequence;
  // the keys delivered.
  std::string KeysWithPause(const std::string& first, const std::string& second) {
    Type(first);
    std::thread later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_EQ(write(master_, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    });
    std::string keys;
    while (backend_->KeyWaiting()) keys += KeyText(backend_->TakeKey());
    later.join();
    while (keys.empty() && backend_->KeyWaiting()) keys += KeyText(backend_->TakeKey());
    return keys;
  }

  // Waits for a key (as the program does between keys) while each burst is sent 100 ms after
  // the one before; the first key delivered, or "SIGNAL n" where the wait ended on a signal.
  std::string KeyWhileWaiting(const std::vector<std::string>& bursts) {
    std::thread later([&] {
      for (const std::string& burst : bursts) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(write(master_, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
      }
    });
    const KeyEvent key = backend_->TakeKey();
    later.join();
    if (const int sig = backend_->PendingSignal()) return "SIGNAL " + std::to_string(sig);
    return KeyText(key);
  }

  // Sends the bytes and waits until they can be read, without reading them.
  void Type(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    WaitUntilArrived(bytes.size());
  }

  // The terminal closes: its master side goes away.
  void HangUp() {
    StopDrain();
    close(master_);
    master_ = -1;
  }

  TerminalBackend& backend() { return *backend_; }

 private:
  void WaitUntilArrived(size_t bytes) {
    for (int i = 0; i < 500; ++i) {
      int waiting = 0;
      ioctl(slave_, FIONREAD, &waiting);
      if (static_cast<size_t>(waiting) >= bytes) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void StopDrain() {
    stop_ = true;
    if (drain_.joinable()) drain_.join();
  }

  VideoMemory video_{25};
  SignalWatch signals_;
  int master_ = -1, slave_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::unique_ptr<TerminalScreen> screen_;
  std::unique_ptr<TerminalBackend> backend_;
  std::atomic<bool> stop_ = false;
  std::thread drain_;
};

struct KeyCase {
  const char* name;
  std::vector<std::string> bursts;
  std::string keys;
};

class TerminalKeysTest : public ::testing::TestWithParam<const char*> {};

// The same on every terminal type.
TEST_P(TerminalKeysTest, BytesGiveKeys) {
  const KeyCase cases[] = {
      // Broken UTF-8 costs only its own bytes; a sequence split between reads is joined.
      {"invalid byte",
       {"\xff"
        "fil"},
       "fil"},
      {"invalid byte before Ctrl-C", {"\xff\x03"}, "^03"},
      {"stray continuation",
       {"\x80"
        "a\x80\x80"
        "b"},
       "ab"},
      {"cut sequence",
       {"\xe2\x82"
        "x"},
       "x"},
      {"surrogate",
       {"\xed\xa0\x80"
        "y"},
       "y"},
      {"overlong",
       {"\xc0\xaf\xe0\x80\xaf"
        "z"},
       "z"},
      {"split",
       {"\xc3",
        "\xa9"
        "abc"},
       "^82abc"},
      {"split in three",
       {"\xe2", "\x94",
        "\x80"
        "d"},
       "^C4d"},
      {"joined", {"\xc3\xa9\xc3\xa8"}, "^82^8A"},
      // Characters the code page lacks arrive as the packer stores them; others not at all.
      {"folded letters",
       {"S\xc3\xb8"
        "ren \xc5\x81\xc3\xb3"
        "d\xc5\xba \xc4\xb1"},
       "Soren L^A2dz i"},
      {"folded quotes and dashes",
       {"\xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\x93\xe2\x80\x94"},
       "\"q\" ---"},
      {"no form",
       {"\xd0\xb1"
        "x"},
       "x"},
      // Esc with a character at once: an Alt-key, or nothing where there is none.
      {"Alt-Enter", {"\x1b\r", "x"}, "x"},
      {"Alt-Backspace", {"\x1b\x7f", "x"}, "x"},
      {"Alt-Tab, Alt-Space, Alt-.", {"\x1b\t", "\x1b ", "\x1b."}, ""},
      {"Alt-letter",
       {"\x1b"
        "a",
        "\x1b"
        "Z"},
       "[1E][2C]"},
      {"Alt-O", {"\x1bO"}, "[18]"},
      {"Esc alone", {"\x1b"}, "^1B"},
      {"Esc Esc", {"\x1b\x1b"}, "^1B^1B"},
      {"Esc, Ctrl-C", {"\x1b\x03"}, "^03"},
      // Key sequences: dropped whole when unknown, the normal cursor forms accepted.
      {"unknown sequence",
       {"\x1b[99;99z"
        "q"},
       "q"},
      {"cursor keys", {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"}, "[48][50][4D][4B]"},
      {"Home and End", {"\x1b[H", "\x1b[F", "\x1b[1~", "\x1b[4~"}, "[47][4F][47][4F]"},
      {"application cursor keys", {"\x1bOA", "\x1bOD"}, "[48][4B]"},
      // A sequence cut by the escape delay (each burst here comes after it): Esc alone only
      // where nothing followed it in time, and the tail that comes later dropped.
      {"cut after Esc", {"\x1b", "[6~", "q"}, "^1Bq"},
      {"cut after Esc [", {"\x1b[", "6~", "q"}, "q"},
      {"cut inside", {"\x1b[6", "~", "q"}, "q"},
      {"cut twice", {"\x1b[", "1;", "5D", "q"}, "q"},
      {"cut, then a key", {"\x1b[6", "\x1b[5~"}, "[49]"},
      {"cut, then no tail", {"\x1b[6", "y"}, "y"},
      // The keypad in application mode.
      {"keypad Enter", {"\x1bOM"}, "^0D"},
      {"keypad + - * / . 0", {"\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn\x1bOp"}, "+-*/[53:.][52:0]"},
      // Mouse reports the program did not ask for, malformed or cut by the escape delay (a
      // slow link): dropped up to their final byte, whenever it comes.
      {"report, far column", {"\x1b[<0;1234567;5Mq"}, "q"},
      {"report without numbers", {"\x1b[<Mq"}, "q"},
      {"report of six numbers", {"\x1b[<0;1;1;1;1;1Mq"}, "q"},
      {"report, endless number", {"\x1b[<99999999999999999999;1;1Mq"}, "q"},
      {"report, endless digits", {"\x1b[<" + std::string(100, '1') + ";1;1Mq"}, "q"},
      {"wheel report cut after its start", {"\x1b[<", "65;10;5M", "q"}, "q"},
      {"wheel report cut inside", {"\x1b[<65;10;", "5M", "q"}, "q"},
      {"wheel report cut before its end", {"\x1b[<65;10;5", "M", "q"}, "q"},
      {"wheel report cut three times", {"\x1b[<6", "5;1", "0;5", "M", "q"}, "q"},
      {"wheel report cut after Esc [", {"\x1b[", "<65;10;5M", "q"}, "q"},
      {"wheel report cut after Esc", {"\x1b", "[<65;10;5M", "q"}, "^1Bq"},
      {"unknown sequence cut after Esc", {"\x1b", "[?1;2c", "q"}, "^1Bq"},
      {"unknown sequence cut", {"\x1b[99;9", "9z", "q"}, "q"},
      {"report ended by a key", {"\x1b[<65;10\x1b[A"}, "[48]"},
      // Control strings the terminal sends (answers to something that asked it): dropped up to
      // BEL or ST; a control byte or Esc inside ends one and counts.
      {"OSC 52 clipboard reply", {"\x1b]52;c;SGVsbG8=\x07q"}, "q"},
      {"OSC with ST", {"\x1b]11;rgb:0000/0000/0000\x1b\\q"}, "q"},
      {"DCS DECRQSS reply", {"\x1bP1$r0m\x1b\\q"}, "q"},
      {"DCS XTVERSION reply", {"\x1bP>|xterm(390)\x1b\\q"}, "q"},
      {"PM", {"\x1b^private\x1b\\q"}, "q"},
      {"APC", {"\x1b_app\x07q"}, "q"},
      {"OSC with UTF-8", {"\x1b]2;caf\xc3\xa9\x07q"}, "q"},
      {"long OSC", {"\x1b]52;c;" + std::string(3000, 'Q') + "\x07q"}, "q"},
      {"two strings",
       {"\x1b]52;c;SGVs\x07"
        "\x1b]52;c;bG8=\x07"},
       ""},
      {"string never ended", {"\x1b]2;title", "q"}, "q"},
      {"string cut, its tail later", {"\x1b]52;c;SGVs", "bG8=\x07", "q"}, "q"},
      {"string ended by a key", {"\x1b]2;ti\x1b[A"}, "[48]"},
      {"string ended by Esc", {"\x1b]2;ti\x1b"}, "^1B"},
      {"string ended by Ctrl-C", {"\x1bP1$r\x03"}, "^03"},
      {"string ended by Enter", {"\x1b_a\rq"}, "^0Dq"},
      {"Alt-P", {"\x1bP"}, "[19]"},
      {"Alt-]", {"\x1b]", "q"}, "q"},
  };
  TerminalKeys terminal(GetParam());
  for (const KeyCase& c : cases) {
    EXPECT_EQ(terminal.Keys(c.bursts), c.keys) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest,
                         ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).starts_with("tmux") ? "Tmux" : "Xterm";
                         });

// The keypad's digits in application mode: the PC's keypad keys with NumLock off (0 Ins, 1 End,
// 2 Down, 3 PgDn, 4 Left, 5 the middle key, 6 Right, 7 Home, 8 Up, 9 PgUp), each with its digit
// for a text field, whether the entry names no key for them or names them otherwise (vt100
// and PuTTY: ka1 1, kc1 0; vt100: kf5 4).
TEST(TerminalKeypadTest, DigitsAreThePCsKeypadKeys) {
  const std::vector<std::string> digits = {"\x1bOp", "\x1bOq", "\x1bOr", "\x1bOs", "\x1bOt",
                                           "\x1bOu", "\x1bOv", "\x1bOw", "\x1bOx", "\x1bOy"};
  for (const char* term : {"tmux-256color", "xterm-256color", "putty", "vt100"}) {
    EXPECT_EQ(TerminalKeys(term).Keys(digits),
              "[52:0][4F:1][50:2][51:3][4B:4][4C:5][4D:6][47:7][48:8][49:9]")
        << term;
  }
}

// A mouse report cut by the escape delay: its tail dropped when it comes, never typed (an X10
// report's coordinate bytes can be "Y" or "N", which would answer a question).
TEST(TerminalKeysCutTest, TheTailOfACutMouseReportIsDropped) {
  {
    TerminalKeys tmux("tmux-256color");
    tmux.backend().TrackMouse();
    EXPECT_EQ(tmux.Keys({"\x1b[M ", "YY", "q"}), "q");
    EXPECT_EQ(tmux.Keys({"\x1b", "[M", " YY", "q"}), "^1Bq");
  }
  TerminalKeys xterm("xterm-256color");
  xterm.backend().TrackMouse();
  EXPECT_EQ(xterm.Keys({"\x1b[<0;10;", "5M", "q"}), "q");
  EXPECT_EQ(xterm.Keys({"\x1b[<0;1", "0;", "5M", "y"}), "y");
}

// Mouse reports while the program wants them: a whole one is its event, also where its bytes
// come within the escape delay of each other; a malformed one, or one cut by the delay, gives
// nothing at all (its tail is dropped when it comes, up to its final byte).
TEST(TerminalKeysCutTest, MalformedOrCutMouseReportsGiveNothing) {
  const KeyCase cases[] = {
      {"wheel", {"\x1b[<65;10;5M"}, "<down 10,5>"},
      {"far column", {"\x1b[<0;1234567;5Mq"}, "q"},
      {"no numbers", {"\x1b[<Mq"}, "q"},
      {"six numbers", {"\x1b[<0;1;1;1;1;1Mq"}, "q"},
      {"endless number", {"\x1b[<99999999999999999999;1;1Mq"}, "q"},
      {"sub-parameters", {"\x1b[<0:1;2;3Mq"}, "q"},
      {"intermediate", {"\x1b[<0;2;3 Mq"}, "q"},
      {"cut after its start", {"\x1b[<", "65;10;5M", "q"}, "q"},
      {"cut inside", {"\x1b[<65;10;", "5M", "q"}, "q"},
      {"cut before its end", {"\x1b[<65;10;5", "M", "q"}, "q"},
      {"cut after Esc [", {"\x1b[", "<65;10;5M", "q"}, "q"},
      {"cut after Esc", {"\x1b", "[<65;10;5M", "q"}, "^1Bq"},
      {"cut, then a report", {"\x1b[<65;10;5", "M\x1b[<64;1;2M"}, "<up 1,2>"},
  };
  {
    TerminalKeys xterm("xterm-256color");
    xterm.backend().TrackMouse();
    for (const KeyCase& c : cases) {
      EXPECT_EQ(xterm.Keys(c.bursts), c.keys) << c.name;
    }
  }
  // A report whose bytes come 100 ms apart, within a longer escape delay: joined.
  setenv("ESCDELAY", "20000", 1);
  TerminalKeys slow("xterm-256color");
  unsetenv("ESCDELAY");
  slow.backend().TrackMouse();
  EXPECT_EQ(slow.KeysWithPause("\x1b[<65;10;", "5M"), "<down 10,5>");
}

// ESCDELAY (milliseconds, as curses programs read it) sets the escape delay: with a long one, a
// key whose bytes come 100 ms apart is still the key.
TEST(TerminalKeysCutTest, EscDelayFromTheEnvironment) {
  const struct {
    const char* value;
    int ms;
  } cases[] = {
      {nullptr, 50}, {"200", 200}, {"0", 0},     {"0x20", 32}, {"010", 8},
      {"-5", 50},    {"", 50},     {"12ms", 50}, {"abc", 50},  {"99999999999", 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalKeyBytes::EscapeDelayFrom(c.value), c.ms) << (c.value ? c.value : "unset");
  }
  setenv("ESCDELAY", "20000", 1);
  TerminalKeys terminal("xterm-256color");
  unsetenv("ESCDELAY");
  EXPECT_EQ(terminal.KeysWithPause("\x1b[6", "~"), "[51]");
}

// Runs work on a thread with a small stack (128 KiB).
void OnSmallStack(void (*work)(void*), void* context) {
  struct Call {
    void (*work)(void*);
    void* context;
  } call{work, context};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* c) -> void* {
                  static_cast<Call*>(c)->work(static_cast<Call*>(c)->context);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A flood of Esc bytes (a pasted run of "Esc [") takes no more stack than one.
TEST(TerminalKeysFloodTest, EscFloodIsDecodedInBoundedStack) {
  TerminalKeys terminal("xterm-256color");
  std::string flood;
  for (int i = 0; i < 1800; ++i) flood += "\x1b[";
  struct Run {
    TerminalKeys& terminal;
    std::string flood;
    std::string keys;
  } run{terminal, flood + "\x1b", {}};
  OnSmallStack(
      [](void* r) {
        auto& self = *static_cast<Run*>(r);
        self.keys = self.terminal.Keys({self.flood, "q"});
      },
      &run);
  EXPECT_EQ(run.keys, "^1Bq");
}

// The keyboard test of a long run: keys read before are delivered at once, and a key typed
// meanwhile is seen once the look interval has passed since the last look.
TEST(TerminalRunKeyTest, KeysReadBeforeAtOnceAndTypedOnesAtTheNextLook) {
  TerminalKeys terminal("xterm-256color");
  TerminalBackend& backend = terminal.backend();
  terminal.Type("ab");
  ASSERT_TRUE(backend.KeyWaiting());  // a look: both keys are read
  EXPECT_EQ(KeyText(backend.TakeKey()), "a");
  EXPECT_TRUE(backend.KeyWaitingDuringRun());
  EXPECT_EQ(KeyText(backend.TakeKey()), "b");
  terminal.Type("c");
  std::this_thread::sleep_for(TerminalBackend::kRunLookInterval + std::chrono::milliseconds(1));
  ASSERT_TRUE(backend.KeyWaitingDuringRun());
  EXPECT_EQ(KeyText(backend.TakeKey()), "c");
}

// Bytes that give no key (a control string, a malformed report, the tail of a cut sequence)
// arriving while the program waits for a key: the wait goes on, they are no end of the input.
TEST(TerminalHangUpTest, InputThatGivesNoKeyIsNoEnd) {
  const struct {
    const char* name;
    std::vector<std::string> bursts;
  } cases[] = {
      {"control string", {"\x1b]52;c;SGVsbG8=\x07", "q"}},
      {"malformed report", {"\x1b[<0;1234567;5M", "q"}},
      {"unknown sequence", {"\x1b[?1;2c", "q"}},
      {"tail of a cut sequence", {"\x1b[6", "~", "q"}},
  };
  for (const auto& c : cases) {
    TerminalKeys terminal("xterm-256color");
    EXPECT_EQ(terminal.KeyWhileWaiting(c.bursts), "q") << c.name;
  }
}

// The terminal closes under the program: the wait ends as on a hang-up, at a key test and at a
// key wait.
TEST(TerminalHangUpTest, EndedInputEndsTheWait) {
  TerminalKeys terminal("xterm-256color");
  EXPECT_EQ(terminal.Keys({"a"}), "a");
  terminal.HangUp();
  bool waiting = true;
  for (int i = 0; i < 100 && terminal.backend().PendingSignal() == 0; ++i) {
    waiting = terminal.backend().KeyWaiting();
  }
  EXPECT_FALSE(waiting);
  ASSERT_EQ(terminal.backend().PendingSignal(), SIGHUP);
  const KeyEvent key = terminal.backend().TakeKey();
  EXPECT_EQ(key.code, 0);
  EXPECT_FALSE(key.extended);
}

}  // namespace
}  // namespace reader
