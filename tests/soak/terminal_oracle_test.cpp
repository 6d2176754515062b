// Every frame of random key walks, drawn by the terminal screen on a pseudo-terminal and read by
// an independent terminal model (libvterm): after each frame every cell the model shows must be
// the video memory's (character, colours, attributes), and so must the cursor, under the common
// terminal types, across resizes and suspends.

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/terminal_screen.h"
#include "tests/host/terminal/terminal_model.h"
#include "tests/soak/soak_keys.h"
#include "tests/soak/soak_volumes.h"
#include "tests/support/test_reader.h"

namespace reader::soak {
namespace {

struct Size {
  int columns, rows;
};

// A terminal type, and whether the locale is UTF-8 (else the glyphs go as ASCII and the
// terminal's line-drawing set).
struct Setting {
  const char* term;
  bool utf8;
};

void PrintTo(const Setting& setting, std::ostream* out) {
  *out << setting.term << (setting.utf8 ? " in UTF-8" : " with its line-drawing set");
}

class TerminalOracle : public ::testing::TestWithParam<Setting> {};

std::string SettingName(const ::testing::TestParamInfo<Setting>& param) {
  std::string name;
  for (const char* p = param.param.term; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name + (param.param.utf8 ? "" : "LineDrawing");
}

TEST_P(TerminalOracle, EveryFrameMatchesTheVideoMemory) {
  static const SoakVolume volume = DefaultVolume();
  if (volume.image.empty()) GTEST_SKIP() << "the default volume is not there";
  // Named copies rather than a structured binding: the frame check's lambda captures them.
  const std::string term = GetParam().term;
  const bool utf8 = GetParam().utf8;
  std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C");
  constexpr int kRows = 25;
  constexpr long kFrames = 3000;
  test::TappedTerminal pty(80, kRows);
  ASSERT_TRUE(pty.ok());
  TerminalScreen::Options options = pty.Options(term, kRows);
  options.utf8 = utf8;
  ASSERT_NE(options.description, nullptr) << term;
  const bool canHide = options.description->String("civis") != nullptr;
  const bool keepsScreen = options.description->String("rmcup") == nullptr;
  const bool cornerScrolls = options.description->Flag("am") && !options.description->Flag("xenl");
  TerminalScreen screen(options);
  screen.TakeOver();
  test::TerminalModel model(kRows, 80);
  model.Feed(pty.Take());

  const Adapter adapter =
      options.depth == ColourDepth::kMonochrome ? Adapter::kMonochrome : Adapter::kVga;
  uint64_t seed = 1469598103934665603ull;  // the terminal type's own walk
  for (const char c : term + (utf8 ? "" : "/")) {
    seed = (seed ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  SoakKeys keys(seed);
  std::mt19937_64 random(seed);
  static constexpr Size kSizes[] = {{80, 25}, {100, 30}, {81, 25}, {80, 40}, {70, 20}, {132, 50}};
  Size size = kSizes[0];
  long frames = 0;
  std::string fault, last = "start";
  while (frames < kFrames && fault.empty()) {
    test::TestReader t(volume.image, test::TestReader::Options{.adapter = adapter, .rows = kRows});
    std::vector<SoakKey> script;
    const size_t batch = 100 + random() % 400;
    while (script.size() < batch) keys.NextBurst(script);
    for (const SoakKey& key : script) {
      if (key.extended) {
        t.host.Extended(key.code);
      } else {
        t.host.Key(key.code);
      }
    }
    t.host.OnKeyWait([&] {
      if (!fault.empty() || frames >= kFrames) return;
      const int roll = static_cast<int>(random() % 40);
      if (roll == 0) {
        size = kSizes[random() % std::size(kSizes)];
        pty.Resize(size.columns, size.rows);
        model.Resize(size.rows, size.columns);
        screen.OnResize();
        last = "resize to " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
      } else if (roll == 1) {
        // A suspend without the stop: given back, then taken again with a repaint. Given back,
        // the cursor is shown, and where the terminal keeps the program's screen it is at the
        // start of the bottom row.
        screen.GiveBack();
        model.Feed(pty.Take());
        const VTermPos at = model.cursor();
        if (!model.cursorShown() || (keepsScreen && (at.row != size.rows - 1 || at.col != 0))) {
          fault = term + ", given back at " + std::to_string(size.columns) + "x" +
                  std::to_string(size.rows) + ": cursor at " + std::to_string(at.row + 1) + "," +
                  std::to_string(at.col + 1) + (model.cursorShown() ? "" : " hidden");
          return;
        }
        screen.TakeOver();
        screen.OnResize();
        last = "suspend";
      }
      const VideoMemory& video = t.host.video();
      screen.Present(TerminalScreen::Frame{video, t.host.cursorColumn(), t.host.cursorRow(),
                                           t.host.cursorVisible(), t.host.pc().brightBackground()});
      model.Feed(pty.Take());
      ++frames;
      if (screen.tooSmall()) return;
      std::string found = test::CompareFrame(model, video, kRows, options.depth,
                                             t.host.pc().brightBackground(), utf8);
      const VTermPos at = model.cursor();
      if (found.empty() && cornerScrolls && model.cornerWrites() > 0) {
        found = "the terminal's bottom-right cell written: the screen scrolled";
      } else if (found.empty() && t.host.cursorVisible()) {
        if (!model.cursorShown() || at.row != t.host.cursorRow() - 1 ||
            at.col != t.host.cursorColumn() - 1) {
          found = "cursor at " + std::to_string(at.row + 1) + "," + std::to_string(at.col + 1) +
                  (model.cursorShown() ? "" : " hidden") + ", wanted at " +
                  std::to_string(t.host.cursorRow()) + "," + std::to_string(t.host.cursorColumn());
        }
      } else if (found.empty() && canHide && model.cursorShown()) {
        found = "cursor shown where it is hidden";
      } else if (found.empty() && !canHide && (at.row != kRows - 1 || at.col != 0)) {
        // A cursor that cannot be hidden waits where the hidden one would: bottom left.
        found = "cursor not parked: at " + std::to_string(at.row + 1) + "," +
                std::to_string(at.col + 1);
      }
      if (!found.empty()) {
        fault = term + ", frame " + std::to_string(frames) + " (" + std::to_string(size.columns) +
                "x" + std::to_string(size.rows) + ", after " + last + "): " + found;
      }
      last = "a key";
    });
    t.Run();
  }
  screen.GiveBack();
  EXPECT_EQ(fault, "");
  EXPECT_GE(frames, kFrames);
}

INSTANTIATE_TEST_SUITE_P(CommonTerminals, TerminalOracle,
                         ::testing::Values(Setting{"xterm-256color", true}, Setting{"xterm", true},
                                           Setting{"linux", true}, Setting{"vt100", true},
                                           Setting{"screen", true}, Setting{"ansi", true},
                                           Setting{"putty", true}, Setting{"hurd", true},
                                           Setting{"vt100", false}, Setting{"xterm", false},
                                           Setting{"linux", false}, Setting{"screen", false}),
                         SettingName);

}  // namespace
}  // namespace reader::soak
