#include "app/start_up.h"

#include <algorithm>
#include <string_view>

#include "app/key_loop.h"
#include "app/start_options.h"
#include "console/number_to_text.h"
#include "console/text_to_number.h"
#include "output/open_printer_channel.h"
#include "ui/colour_schemes.h"
#include "ui/console_attributes.h"
#include "ui/contents_menu.h"
#include "ui/menu_entries.h"
#include "ui/reader.h"
#include "ui/screen_layout.h"
#include "ui/text_window.h"

namespace reader {

namespace {

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel0Port = 0x40;
constexpr uint8_t kTimerRateGenerator = 0x34;  // channel 0, low then high byte, mode 2
constexpr uint8_t kTimerSquareWave = 0x36;     // channel 0, low then high byte, mode 3

// The control byte, then the count 0 (65536) low byte first. The emulated ports need no
// settling time between writes.
void ProgramTimerChannel0(PcHardware& pc, uint8_t control) {
  pc.OutPort(kTimerControlPort, control);
  pc.OutPort(kTimerChannel0Port, 0x00);
  pc.OutPort(kTimerChannel0Port, 0x00);
}

constexpr size_t kSchemeArgumentLength = 6;
constexpr int kUsageErrorExitCode = 2;

}  // namespace

void ProgramEntry(Reader& r) {
  // The host has started the console. Next comes the printer channel.
  OpenPrinterChannel(r);
  r.screen.InitScreenLayer();
  r.screen.InitConsoleFlags();
  InitTimer(r);
  SetUpReader(r);
  RunKeyLoop(r);
  RestoreConsole(r);
  r.host.console.Halt(0);
}

void SetUpReader(Reader& r) {
  ReaderState& s = r.state;
  ScreenLayer& screen = r.screen;
  Console& console = r.host.console;
  const ManuscriptHeader& header = r.volume.header;

  if (screen.GetBiosVideoMode() > 7) {
    BiosRegisters regs;
    regs.ax = 0x0003;  // set video mode 3: 80 x 25 colour text
    r.host.pc.Int10(regs);
  }
  s.savedTextAttr = console.consoleAttr;
  s.screenRows = static_cast<uint8_t>(std::clamp(r.host.video.rows(), 1, 255));

  if (!screen.IsColourAdapter()) {
    s.adapterClass = 1;
  } else {
    s.adapterClass = screen.HasEgaOrVga() ? 3 : 2;
  }
  screen.EnableBrightBackground(s.adapterClass);

  s.globalSearch = true;
  ChooseStartScheme(r);
  s.lineCount = header.lineCount();
  s.searchText.clear();
  s.outputFileName.clear();
  s.columnOffset = 0;
  UseTextAttr(r);
  if (screen.IsColourAdapter()) {
    s.findAttr = 0x30;
    UpdatePromptAttr(r);
  } else {
    s.findAttr = 0x70;
    s.promptAttr = 0x0F;
  }
  screen.FillBox(1, 1, 80, s.screenRows, 7, 0, ' ');
  screen.CursorOff();

  s.topLine = 1;
  s.topIndex = 0;
  s.menuSelection = 1;
  s.activeBlock = 1;
  s.marginPad = ScreenLayer::FillString(' ', std::min<int>(header.leftMargin(), 80));
  PadMenuEntries(r);
  const bool pastTheMenu = PlaceStartWindow(r);
  StartMouse(r);
  SavePositionAtEveryEnd(r);
  FollowResizes(r);

  if (header.menuEntryCount() < 2 || pastTheMenu) {
    DrawBars(r);
    RedrawText(r);
  } else {
    // A volume with two or more sections opens on its contents menu, which ends by drawing the
    // reader screen.
    RunContentsMenu(r);
  }
  RunStartSearch(r);
}

void ChooseStartScheme(Reader& r) {
  ApplyColourScheme(r, r.screen.IsColourAdapter() ? r.volume.header.schemeNumber() : 0);
  if (r.args.size() != 1) return;

  const std::string_view argument = std::string_view(r.args[0]).substr(0, kSchemeArgumentLength);
  const std::optional<int32_t> value = TextToNumber(argument);
  if (value && *value >= 0 && *value <= kLastColourScheme) {
    ApplyColourScheme(r, static_cast<uint8_t>(*value));
    return;
  }
  // A usage error: the message on standard error and the usual exit code 2, so that a script
  // does not go on as if the reader had run.
  Console& console = r.host.console;
  console.WriteStderr("\n");
  console.WriteStderr("Valid colours 0..");
  console.WriteStderr(NumberToText(kLastColourScheme, 0));
  console.WriteStderr("\n");
  // Someone who hoped to read a text file with the program is told where books come from.
  if (r.host.files.Exists(r.args[0])) {
    console.WriteStderr(
        "this program shows the book built into it; to make a book of a text file, see "
        "reader-pack(1)\n");
  }
  console.Halt(kUsageErrorExitCode);
}

void InitTimer(Reader& r) {
  // The step holds on to the host's hardware, which outlives every Reader built on it.
  PcHardware& pc = r.host.pc;
  r.host.console.exitChain().PushHead([&pc] { ProgramTimerChannel0(pc, kTimerSquareWave); });
  ProgramTimerChannel0(pc, kTimerRateGenerator);
}

}  // namespace reader
