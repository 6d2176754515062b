// Fuzz target: the one-line text field under arbitrary key sequences (the keypad's digits and dot
// among them, which the field takes as their characters). The field is checked against its
// editing rules after every key (text, cursor, the cells of the field, its attribute and cursor
// shape) and, when it ends, against what the prompt leaves on the row.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/line_input.h"
#include "console/screen_layer.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_field_model.h"
#include "host/headless/headless_host.h"
#include "host/program_end.h"

namespace {

using reader::fuzz::FuzzInput;
using reader::fuzz::TextFieldModel;

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "text field: %s %s\n", what, detail.c_str());
  std::abort();
}

void Expect(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) Fail(what, detail);
}

// Printable field characters 32..125, as the prompts' callers pass them.
char FieldChar(uint8_t b) {
  return static_cast<char>(32 + b % 94);
}

struct Key {
  uint8_t code;
  bool extended;
  uint8_t keypad = 0;  // a keypad key's character: the field takes it as that character key
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int width = 1 + in.Below(40);
  const int promptLength = in.Below(20);
  const int initialLength = in.Below(width + 4);  // may be longer than the field
  const uint8_t flags = in.Byte();
  const bool mono = flags & 1;
  const bool insertMode = flags & 2;
  const uint8_t callerAttr = in.Byte();
  const int rows = (flags & 4) ? 50 : 25;
  const int row = 1 + in.Below(rows);
  // The field and an initial text longer than it end before column 80, where the console would
  // wrap.
  const int lastCol = 80 - promptLength - std::max(width, initialLength);
  const int col = 1 + in.Below(lastCol);

  std::string prompt, initial;
  for (int i = 0; i < promptLength; ++i) prompt += FieldChar(in.Byte());
  for (int i = 0; i < initialLength; ++i) initial += FieldChar(in.Byte());
  std::vector<Key> keys;
  while (!in.empty()) {
    const uint8_t kind = in.Byte();
    if (kind & 2) {  // a digit or the dot of the keypad, whatever its key without NumLock
      const uint8_t scanCode = in.Byte();
      const int k = in.Below(11);
      keys.push_back({scanCode, true, static_cast<uint8_t>(k < 10 ? '0' + k : '.')});
      continue;
    }
    const Key key{in.Byte(), (kind & 1) != 0};
    if (!key.extended && key.code == 0) continue;  // a character key never reads as 0
    keys.push_back(key);
  }

  reader::HeadlessHost::Options options;
  options.adapter = mono ? reader::Adapter::kMonochrome : reader::Adapter::kVga;
  options.rows = rows;
  options.scratch = std::filesystem::temp_directory_path();  // the field opens no file
  reader::HeadlessHost host(options);
  reader::ScreenLayer screen(host.host());
  screen.InitScreenLayer();
  screen.InitConsoleFlags();
  reader::LineInput input(host.host(), screen);
  input.insertMode = insertMode;
  for (const Key& key : keys) {
    if (key.keypad != 0) {
      host.Keypad(key.code, key.keypad);
    } else if (key.extended) {
      host.Extended(key.code);
    } else {
      host.Key(key.code);
    }
  }

  const int start = col + promptLength;
  const uint8_t fieldAttr = mono ? 0x70 : 0x1F;
  TextFieldModel model(width, initial, insertMode);
  size_t taken = 0;
  bool ended = false;
  host.OnKeyWait([&] {
    Expect(!ended, "waited for a key after the input ended");
    Expect(host.cursorRow() == row, "cursor row");
    Expect(host.cursorColumn() == start + model.pos() - 1, "cursor column",
           std::to_string(host.cursorColumn()) + " pos " + std::to_string(model.pos()));
    Expect(host.pc().cursorStart() == (mono ? 12 : 6) && host.pc().cursorEnd() == (mono ? 13 : 7),
           "cursor shape");
    if (model.length() <= width) {
      const std::string shown = model.text() + std::string(width - model.length(), ' ');
      for (int i = 0; i < width; ++i) {
        Expect(host.CharAt(start + i, row) == static_cast<uint8_t>(shown[i]), "field cell",
               "column " + std::to_string(start + i) + " shows '" +
                   std::string(1, static_cast<char>(host.CharAt(start + i, row))) +
                   "' for model text '" + model.text() + "'");
        Expect(host.AttrAt(start + i, row) == fieldAttr, "field attribute");
      }
    }
    // The key about to be taken goes through the model.
    if (taken < keys.size()) {
      const Key& key = keys[taken++];
      if (!key.extended && key.code == 3) return;  // Ctrl-C ends the program at the read
      ended =
          key.keypad != 0 ? model.Press(key.keypad, false) : model.Press(key.code, key.extended);
    }
  });

  host.console().consoleAttr = callerAttr;
  std::string text = initial;
  uint8_t endKey = 0;
  bool finished = false;
  try {
    input.PromptField(col, row, width, prompt, text, endKey);
    finished = true;
  } catch (const reader::ScriptExhausted&) {
    Expect(!ended, "the field read past its ending key");
  } catch (const reader::ProgramEnd& end) {
    Expect(end.exitCode == 255, "a program end other than Ctrl-Break");
    Expect(taken > 0 && !keys[taken - 1].extended && keys[taken - 1].code == 3,
           "the program ended without Ctrl-C");
    return 0;
  }
  if (!finished) return 0;

  Expect(ended, "the field ended on a key that does not end it");
  const Key& last = keys[taken - 1];
  Expect(endKey == last.code && input.extendedKey() == last.extended, "ending key");
  Expect(text == model.text(), "result text", "'" + text + "' for '" + model.text() + "'");
  Expect(input.insertMode == model.insertMode(), "insert mode");
  Expect(host.console().consoleAttr == callerAttr, "caller's attribute not restored");
  if (model.length() <= width) {
    const std::string row_text = prompt + text + std::string(width - text.size(), ' ');
    for (size_t i = 0; i < row_text.size(); ++i) {
      const int c = col + static_cast<int>(i);
      Expect(host.CharAt(c, row) == static_cast<uint8_t>(row_text[i]), "answer on the row");
      Expect(host.AttrAt(c, row) == callerAttr, "answer's attribute");
    }
  }
  return 0;
}
