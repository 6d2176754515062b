#include "console/line_input.h"

#include "host/key_codes.h"

namespace reader {

namespace {

constexpr uint8_t kMonoFieldAttr = 0x70;
constexpr uint8_t kColourFieldAttr = 0x1F;

bool IsFieldCharacter(uint8_t key, bool extended) {
  return !extended && key >= 32 && key <= 125;
}

std::string Blanks(int count) {
  return count > 0 ? std::string(count, ' ') : std::string();
}

}  // namespace

LineInput::LineInput(Host& host, ScreenLayer& screen) : host_(host), screen_(screen) {}

uint8_t LineInput::ReadKeyCode() {
  KeyEvent key = ReadKeyOrMouse();
  while (key.mouse) key = ReadKeyOrMouse();
  return key.code;
}

KeyEvent LineInput::ReadKeyOrMouse() {
  // The console's key read waits in the host (blocking, never spinning) and runs the break check.
  uint8_t code = 0;
  if (const std::optional<MouseEvent> mouse = host_.console.ReadKeyOrMouse(code)) {
    return KeyEvent(*mouse);
  }
  extendedKey_ = code == 0;
  if (extendedKey_) code = host_.console.ReadKey();
  return KeyEvent(code, extendedKey_);
}

bool LineInput::EscWaiting() {
  if (!host_.console.KeyPressed()) return false;
  return ReadKeyCode() == kEsc && !extendedKey_;
}

bool LineInput::EscCodeWaiting() {
  if (!host_.console.KeyPressed()) return false;
  return ReadKeyCode() == kEsc;
}

void LineInput::WriteConsoleAt(int col, int row, std::string_view text) {
  screen_.GotoCell(col, row);
  host_.console.Write(text);
}

void LineInput::ShowFieldCursor() {
  if (screen_.monoDisplay) {
    screen_.SetCursorShape(12, 13);
  } else {
    screen_.SetCursorShape(6, 7);
  }
}

std::string LineInput::EditField(int col, int row, int width, const std::string& initial,
                                 uint8_t& key) {
  const std::string orig = initial;
  std::string text = initial;
  bool first = true;

  screen_.GotoCell(col, row);
  const int start = screen_.CursorColumn();
  const int fieldRow = screen_.CursorRow();
  WriteConsoleAt(start, fieldRow, text);
  ShowFieldCursor();
  int pos = static_cast<int>(text.size()) + 1;
  const auto length = [&text] { return static_cast<int>(text.size()); };
  const auto deleteAtPos = [&] {
    if (pos <= length()) text.erase(static_cast<size_t>(pos - 1), 1);
    WriteConsoleAt(start, fieldRow, text + " ");
  };

  for (;;) {
    key = ReadKeyCode();
    bool extended = extendedKey_;
    if (extended && host_.console.keypadCharacter() != 0) {  // a keypad digit types itself here
      key = host_.console.keypadCharacter();
      extended = false;
    }
    const bool printable = IsFieldCharacter(key, extended);

    if (first && printable) {  // the first character typed replaces the initial text
      text.clear();
      pos = 1;
      WriteConsoleAt(start, fieldRow, Blanks(width));
      screen_.GotoCell(start, fieldRow);
    }
    first = false;

    if (pos <= width && printable) {
      const char ch = static_cast<char>(key);
      if (insertMode) {
        if (length() < width) {
          text.insert(static_cast<size_t>(pos - 1), 1, ch);
          WriteConsoleAt(start, fieldRow, text);
          if (pos < width) ++pos;
        }
      } else {
        if (pos <= length()) {
          text[static_cast<size_t>(pos - 1)] = ch;
        } else {
          text.push_back(ch);
        }
        host_.console.Write(std::string_view(&ch, 1));
        if (pos < width) ++pos;
      }
    } else if (extended) {
      switch (key) {
        case scan::kDel:
          deleteAtPos();
          break;
        case scan::kIns:
          insertMode = !insertMode;
          break;
        case scan::kLeft:
          if (pos > 1) --pos;
          break;
        case scan::kRight:
          if (pos < width && pos <= length()) ++pos;
          break;
        case scan::kHome:
          pos = 1;
          break;
        case scan::kEnd:
          pos = length() < width ? length() + 1 : length();
          break;
        default:
          break;
      }
    } else if (key == kBackspace) {
      if (pos > 1) {
        --pos;
        deleteAtPos();
      }
    } else if (key == kEsc) {
      text = orig;
      WriteConsoleAt(start, fieldRow, orig + Blanks(width - static_cast<int>(orig.size())));
    }
    screen_.GotoCell(start + pos - 1, fieldRow);

    if (!extended && (key == kEnter || key == kEsc)) break;
    if (extended && (key == scan::kUp || key == scan::kDown)) break;
  }
  return text;
}

void LineInput::PromptField(int col, int row, int width, std::string_view prompt, std::string& text,
                            uint8_t& key) {
  Console& console = host_.console;
  screen_.GotoCell(col, row);
  const uint8_t saved = console.consoleAttr;
  console.consoleAttr = static_cast<uint8_t>((console.consoleAttr & 0x70) | 0x0F);
  console.Write(prompt);
  console.consoleAttr = screen_.monoDisplay ? kMonoFieldAttr : kColourFieldAttr;
  console.Write(Blanks(width));
  text = EditField(col + static_cast<int>(prompt.size()), row, width, text, key);
  console.consoleAttr = saved;
  std::string answer(prompt);
  answer += text;
  WriteConsoleAt(col, row, answer);
  console.Write(Blanks(width - static_cast<int>(text.size())));
}

}  // namespace reader
