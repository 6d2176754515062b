/*
 * Plays seeded random keys into the reader, one fresh program run after another, and stops at the
 * first fault. Soak queues a script of keys and height changes on the host and starts the program;
 * at each key wait the callback works out which entries were taken, brings the expected height up
 * to date, and only then asks WaitChecks for a verdict. The bars are compared with separately
 * computed text, the text rows with a second screen drawn on a scratch host. The callback shares
 * the recent keys, the tally and the fault text with the code after the run, which checks how the
 * program ended.
 */
#include "tests/soak/soak_run.h"

#include <deque>
#include <random>
#include <sstream>
#include <vector>

#include "host/headless/headless_host.h"
#include "tests/soak/expected_bars.h"
#include "tests/soak/soak_keys.h"
#include "tests/support/test_reader.h"
#include "ui/reader.h"
#include "volume/draw_text_row.h"

namespace reader::soak {

namespace {

constexpr uint8_t kCtrlC = 3;

const char* AdapterName(Adapter adapter) {
  switch (adapter) {
    case Adapter::kMonochrome:
      return "monochrome";
    case Adapter::kCga:
      return "CGA";
    case Adapter::kEga:
      return "EGA";
    case Adapter::kVga:
      return "VGA";
  }
  // Reached only by a value outside the four enumerators. With no default label above, a compiler
  // can warn when an adapter is added and not named here.
  return "?";
}

// A height of 43 gives "rows:43", the extended key 0x49 gives "x49" and Enter (13) gives "d". The
// cast to int matters: a uint8_t would be printed as a raw character.
std::string KeyName(const SoakKey& key) {
  std::ostringstream out;
  if (key.rows != 0) {
    out << "rows:" << key.rows;
    return out.str();
  }
  out << (key.extended ? "x" : "") << std::hex << static_cast<int>(key.code);
  return out.str();
}

// What the screen shows against what it should, for one row; empty when they agree.
std::string CompareRow(const HeadlessHost& host, int row, const std::string& chars, uint8_t attr,
                       const char* what) {
  // Columns 1 to 80 read chars[0] to chars[79], so the expected text must be 80 characters long.
  // The cast to uint8_t keeps characters above 127 comparable where char is signed.
  for (int col = 1; col <= 80; ++col) {
    const uint8_t ch = host.CharAt(col, row);
    const uint8_t at = host.AttrAt(col, row);
    if (ch != static_cast<uint8_t>(chars[col - 1]) || at != attr) {
      std::ostringstream out;
      // Row and column are printed before std::hex, which stays in force for both attributes after
      // it.
      out << what << " row " << row << " column " << col << ": shows '" << host.RowText(row)
          << "' attr " << std::hex << static_cast<int>(at) << ", expected '" << chars << "' attr "
          << static_cast<int>(attr);
      return out.str();
    }
  }
  return {};
}

// The checks at one key wait of one program run.
class WaitChecks {
 public:
  // scratch_ is built on scratchHost_, so scratchHost_ must stay declared before it: members are
  // initialised in declaration order, whatever this list says. The reader is held by reference and
  // must outlive this object.
  WaitChecks(test::TestReader& t, SoakSetting setting)
      : t_(t),
        setting_(setting),
        scratchHost_(ScratchOptions(setting)),
        scratch_(scratchHost_.host()) {
    scratch_.InitScreenLayer();
  }

  int expectedRows = 25;  // the height of the last resize taken, or the start's

  // The first fault, or empty.
  std::string Check(bool& inKeyLoop) {
    const ReaderState& s = t_.state();
    std::ostringstream out;
    // Set before any fault can return, so the caller can count the wait either way.
    inKeyLoop = s.keyLoopWaiting;
    // The two are one position counted from 0 and from 1: topLine 23 needs topIndex 22.
    if (s.topIndex != s.topLine - 1) out << "topIndex " << s.topIndex << " topLine " << s.topLine;
    if (s.topLine < 1 || s.topLine > s.lineCount)
      out << "topLine " << s.topLine << " outside 1.." << s.lineCount;
    if (s.columnOffset > 193) out << "columnOffset " << int{s.columnOffset};
    if (s.lineCount != t_.header().lineCount()) out << "lineCount " << s.lineCount;
    // Outside the key loop a dialogue or box may cover the text, so only the state is checked
    // there.
    if (!out.str().empty() || !inKeyLoop) return out.str();
    return CheckScreen();
  }

 private:
  static HeadlessHost::Options ScratchOptions(SoakSetting setting) {
    HeadlessHost::Options options;
    options.adapter = setting.adapter;
    options.rows = 255;  // room for the text rows at any height
    return options;
  }

  std::string CheckScreen() {
    Reader& r = t_.reader();
    const ReaderState& s = r.state;
    const int rows = expectedRows;
    // The height comes first because everything below relies on it: the bottom bar is looked for
    // on this row and the text rows end just above it.
    if (s.screenRows != rows || t_.host.video().rows() != rows) {
      return "screenRows " + std::to_string(s.screenRows) + ", expected " + std::to_string(rows);
    }
    const uint8_t barAttr = ExpectedBarAttr(r.volume.header, setting_.adapter);
    std::string fault =
        CompareRow(t_.host, 1, ExpectedTopBar(r.volume.header, s.topLine), barAttr, "top bar");
    if (fault.empty()) {
      fault = CompareRow(t_.host, rows, ExpectedBottomBar(r.volume.header, s.topLine, rows),
                         barAttr, "bottom bar");
    }
    if (!fault.empty()) return fault;
    if (t_.host.cursorVisible()) return "cursor visible in the key loop";
    if (r.screen.popupDepth() != 0) return "a popup open in the key loop";
    const Console& console = t_.host.console();
    if (console.windowLeft() != 1 || console.windowTop() != 1 || console.windowRight() != 80 ||
        console.windowBottom() != rows) {
      return "console window not the whole screen";
    }
    // The text rows: the lines from topLine on, as DrawTextRow draws them on a screen of its
    // own; a cell may also show a search hit in findAttr.
    ReaderState copy = s;
    for (int row = 2; row < rows; ++row) {
      DrawTextRow(r.volume, copy, scratch_, static_cast<uint16_t>(s.topIndex + row - 1),
                  static_cast<uint8_t>(row));
      for (int col = 1; col <= 80; ++col) {
        const uint8_t at = t_.host.AttrAt(col, row);
        if (t_.host.CharAt(col, row) != scratchHost_.CharAt(col, row) ||
            (at != scratchHost_.AttrAt(col, row) && at != s.findAttr)) {
          return "text row " + std::to_string(row) + " column " + std::to_string(col) +
                 ": shows '" + t_.host.RowText(row) + "', expected '" + scratchHost_.RowText(row) +
                 "' (topLine " + std::to_string(s.topLine) + ")";
        }
      }
    }
    return {};
  }

  test::TestReader& t_;
  SoakSetting setting_;
  HeadlessHost scratchHost_;
  ScreenLayer scratch_;
};

}  // namespace

std::string Soak(const SoakVolume& volume, SoakSetting setting, uint64_t seed, long keys,
                 SoakTally& tally) {
  SoakKeys source(seed);
  // Batch lengths and height changes have generators of their own, so turning resizes on leaves
  // the sequence of key bursts for a seed as it was.
  std::mt19937_64 batches(seed ^ 0x9E3779B97F4A7C15ull);
  std::mt19937_64 heights(seed ^ 0xD1B54A32D192ED03ull);
  std::deque<SoakKey> recent;  // the keys before a fault, for its report
  // The tally may already hold counts from earlier calls; this call's progress is the difference.
  long runKeysBefore = tally.keys;
  std::string fault;

  const auto describe = [&](const std::string& what) {
    std::ostringstream out;
    out << volume.name << ", " << AdapterName(setting.adapter) << ", " << setting.rows
        << " rows, seed " << seed << ", after key " << (tally.keys - runKeysBefore) << " of "
        << keys << ": " << what << "\n  last keys:";
    for (const SoakKey& key : recent) out << ' ' << KeyName(key);
    return out.str();
  };

  // The target is tested only between runs, so the last run may take more keys than asked for. The
  // key source lives outside the loop: a new run goes on with the next keys instead of repeating
  // the first ones.
  while (tally.keys - runKeysBefore < keys && fault.empty()) {
    test::TestReader t(volume.image,
                       test::TestReader::Options{.adapter = setting.adapter, .rows = setting.rows});
    std::vector<SoakKey> script;
    // 50 to 3049 entries. The last burst is kept whole, so a script can come out longer.
    const size_t batch = 50 + batches() % 3000;
    while (script.size() < batch) {
      source.NextBurst(script);
      if (setting.resizes && heights() % 6 == 0) {
        static constexpr int kHeights[] = {25, 26, 30, 43, 50, 60, 100, 255};
        SoakKey resize;
        resize.rows = kHeights[heights() % std::size(kHeights)];
        resize.polls = static_cast<int>(heights() % 40);
        script.push_back(resize);
      }
    }
    for (const SoakKey& key : script) {
      // The height is tested first: a resize entry has code 0 and is not extended, so it would
      // otherwise be sent as character 0.
      if (key.rows != 0) {
        t.host.Resize(key.rows, key.polls);
      } else if (key.extended) {
        t.host.Extended(key.code, key.polls);
      } else {
        t.host.Key(key.code, key.polls);
      }
    }
    size_t taken = 0;
    WaitChecks checks(t, setting);
    checks.expectedRows = setting.rows;
    t.host.OnKeyWait([&] {
      // Keys taken since the last wait (a long run may take some while it polls).
      const size_t now = script.size() - t.host.pendingKeys();
      // With 100 entries queued and 97 pending, now is 3 and entries 0 to 2 are recorded. This
      // relies on the host counting a resize as one pending entry, as it does a key.
      for (; taken < now; ++taken) {
        recent.push_back(script[taken]);
        if (recent.size() > 40) recent.pop_front();
        if (script[taken].rows != 0) {
          checks.expectedRows = script[taken].rows;
        } else {
          ++tally.keys;
        }
      }
      t.host.pc().ClearRecords();  // the records of a long run would only grow
      ++tally.waits;
      bool inKeyLoop = false;
      const std::string found = checks.Check(inKeyLoop);
      if (inKeyLoop) ++tally.loopWaits;
      // Described at once, while the key count and the recent keys still belong to this wait. The
      // run goes on afterwards, and later faults do not replace the first.
      if (!found.empty() && fault.empty()) fault = describe(found);
    });

    ++tally.runs;
    const test::RunResult result = t.Run();
    // The key that ends the program is followed by no further wait, so the callback never sees it.
    // It has to be recorded here for the Ctrl-C test below to find it at the back of the list.
    for (const size_t now = script.size() - t.host.pendingKeys(); taken < now; ++taken) {
      recent.push_back(script[taken]);
      if (recent.size() > 40) recent.pop_front();
      ++tally.keys;
    }
    // Leaves before the end checks, which would overwrite the fault found at a wait.
    if (!fault.empty()) break;
    if (result.ended) {
      ++tally.ends;
      // Decides which exit code is due, 255 or 0. An extended key with scan code 3 does not count
      // as Ctrl-C.
      const bool ctrlC = !recent.empty() && !recent.back().extended && recent.back().code == kCtrlC;
      if (result.exitCode != (ctrlC ? 255 : 0)) {
        fault = describe("exit code " + std::to_string(result.exitCode));
      } else if (t.host.pc().timerMode() != 3 || t.host.pc().timerCount() != 65536) {
        fault = describe("interval timer not restored at the end");
      } else if (!ctrlC && (!t.host.cursorVisible() || t.host.pc().brightBackground())) {
        fault = describe("console not restored after an orderly end");
      } else if (t.host.files().IsOpen()) {
        fault = describe("a file left open at the end");
      }
    } else if (!result.scriptExhausted) {
      fault = describe("the run neither ended nor used its keys");
    }
  }
  return fault;
}

}  // namespace reader::soak
