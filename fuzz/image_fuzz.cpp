// Fuzz target: the image decoders over images that keep the packer's invariants. Every line's
// text (with and without the highlight codes) and a sample of its screen rows, at a scroll the
// input chooses, are checked against the line byte classes; the section lookups against their
// rules; then the reader runs a few keys over the image (menu, bars, information box).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/start_up.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/image_from_input.h"
#include "fuzz/line_model.h"
#include "host/headless/headless_host.h"
#include "host/program_end.h"
#include "ui/reader.h"
#include "volume/draw_text_row.h"
#include "volume/line_decoder.h"
#include "volume/section_lookup.h"
#include "volume/volume.h"

namespace {

using namespace reader;
using reader::fuzz::FuzzInput;

void Expect(bool ok, const char* what, int line) {
  if (ok) return;
  std::fprintf(stderr, "image: %s (line %d)\n", what, line);
  std::abort();
}

uint16_t ModelSectionFirst(const ManuscriptHeader& h, uint16_t line) {
  const int c = h.sectionCount();
  if (c == 0) return 1;
  if (line < h.sectionStart(1)) return h.sectionStart(1);
  for (int k = 1; k < c; ++k) {
    if (h.sectionStart(k) <= line && line < h.sectionStart(k + 1)) return h.sectionStart(k);
  }
  return h.sectionStart(c);
}

uint16_t ModelSectionLast(const ManuscriptHeader& h, uint16_t line) {
  const int c = h.sectionCount();
  if (c == 0) return h.lineCount();
  if (line < h.sectionStart(1)) return c >= 2 ? h.sectionStart(2) - 1 : h.lineCount();
  for (int k = 1; k < c; ++k) {
    if (h.sectionStart(k + 1) > line) return static_cast<uint16_t>(h.sectionStart(k + 1) - 1);
  }
  return h.lineCount();
}

HeadlessHost::Options HostOptions(Adapter adapter, int rows) {
  HeadlessHost::Options options;
  options.adapter = adapter;
  options.rows = rows;
  options.scratch = std::filesystem::temp_directory_path();  // nothing is written
  return options;
}

void CheckDecoders(const fuzz::FuzzImage& made, FuzzInput& in) {
  Volume volume(made.image);
  const ManuscriptHeader& h = volume.header;
  ReaderState s;
  s.lineCount = h.lineCount();
  s.marginPad = std::string(h.leftMargin(), ' ');
  s.textAttr = in.Byte();
  s.highlightAttr = in.Byte();
  const bool phraseCoded = h.phraseCoded() != 0;
  std::string text;
  for (uint16_t n = 1; n <= s.lineCount + 1; ++n) {
    const std::string bytes = n <= s.lineCount ? made.lines[n - 1] : std::string();
    for (bool keep : {true, false}) {
      DecodeLineText(volume, s, n, text, keep);
      const std::string expected =
          n <= s.lineCount ? fuzz::ModelLineText(bytes, phraseCoded, keep) : std::string();
      Expect(text == expected, "decoded text", n);
    }
    if (n <= s.lineCount) {
      const uint16_t first = SectionFirstLine(volume, s, n);
      const uint16_t last = SectionLastLine(volume, s, n);
      Expect(first == ModelSectionFirst(h, n) && last == ModelSectionLast(h, n), "section", n);
    }
  }

  // Screen rows: a sample of lines, each at a scroll of 0..193, on row 2 between rows 1 and 3
  // that must stay as they are.
  HeadlessHost host(HostOptions(Adapter::kVga, 25));
  ScreenLayer screen(host.host());
  screen.InitScreenLayer();
  screen.WriteAttrString(1, 1, 0x5A, std::string(80, '\xB1'));
  screen.WriteAttrString(1, 3, 0x5A, std::string(80, '\xB1'));
  const int samples = s.lineCount <= 64 ? s.lineCount + 1 : 64;
  for (int i = 0; i < samples; ++i) {
    const auto n = static_cast<uint16_t>(
        s.lineCount <= 64 ? i + 1 : 1 + (in.Byte() * 256 + in.Byte()) % (s.lineCount + 1));
    s.columnOffset = static_cast<uint8_t>(in.Below(4) == 0 ? 0 : in.Below(194));
    DrawTextRow(volume, s, screen, n, 2);
    fuzz::ModelRow expected;
    if (n <= s.lineCount) {
      expected = fuzz::ModelTextRow(made.lines[n - 1], phraseCoded, h.leftMargin(), s.columnOffset,
                                    s.textAttr, s.highlightAttr);
    } else {
      expected.chars.fill(' ');
      expected.attrs.fill(s.textAttr);
    }
    for (int col = 1; col <= 80; ++col) {
      Expect(host.CharAt(col, 2) == expected.chars[col - 1], "row character", n);
      Expect(host.AttrAt(col, 2) == expected.attrs[col - 1], "row attribute", n);
      Expect(host.CharAt(col, 1) == 0xB1 && host.CharAt(col, 3) == 0xB1, "other rows", n);
    }
  }
}

// The reader over the image: start-up (the menu when there are sections), then the keys the
// input gives, at most 24.
void RunReader(const fuzz::FuzzImage& made, FuzzInput& in) {
  static constexpr Adapter kAdapters[] = {Adapter::kMonochrome, Adapter::kCga, Adapter::kEga,
                                          Adapter::kVga};
  static constexpr int kRows[] = {25, 43, 50};
  HeadlessHost host(HostOptions(kAdapters[in.Below(4)], kRows[in.Below(3)]));
  Reader r(host.host(), made.image, {});
  for (int i = 0; i < 24 && !in.empty(); ++i) {
    const uint8_t kind = in.Byte();
    const uint8_t code = in.Byte();
    if (kind & 1) {
      host.Extended(code);
    } else if (code != 0) {
      host.Key(code);
    }
  }
  try {
    ProgramEntry(r);
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnd&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const fuzz::FuzzImage made = fuzz::ImageFromInput(in);
  CheckDecoders(made, in);
  RunReader(made, in);
  return 0;
}
