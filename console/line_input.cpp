#include "console/line_input.h"

#include <utility>

#include "host/key_codes.h"

namespace reader {

namespace {

constexpr uint8_t kMonoFieldAttr = 0x70;
constexpr uint8_t kColourFieldAttr = 0x1F;

// The flag matters because an extended key's scan code can equal a letter's code. The range stops
// at 125, so '~' is refused.
bool IsFieldCharacter(uint8_t key, bool extended) {
  return !extended && key >= 32 && key <= 125;
}

std::string Blanks(int count) {
  return count > 0 ? std::string(count, ' ') : std::string();
}

// A text field being edited at the cursor's cell: its width, its text and the cursor's 1-based
// position in the text (at most width). Its text is written at the console's cursor.
class TextField {
 public:
  TextField(ScreenLayer& screen, Console& console, int width, std::string text)
      : screen_(screen),
        console_(console),
        start_(screen.CursorColumn()),
        row_(screen.CursorRow()),
        width_(width),
        text_(std::move(text)),
        pos_(static_cast<int>(text_.size()) + 1) {}

  const std::string& text() const { return text_; }
  void Show(std::string_view shown) {
    screen_.GotoCell(start_, row_);
    console_.Write(shown);
  }
  void PlaceCursor() { screen_.GotoCell(start_ + pos_ - 1, row_); }
  // The row the cursor is on now: a relayout moves a field with the bottom row.
  void FollowCursorRow() { row_ = screen_.CursorRow(); }

  void Clear() {
    text_.clear();
    pos_ = 1;
    Show(Blanks(width_));
    PlaceCursor();
  }
  // A character typed at the cursor, inserted or over the one there.
  void Type(char ch, bool insertMode) {
    if (pos_ > width_) return;
    if (insertMode) {
      if (length() >= width_) return;
      text_.insert(static_cast<size_t>(pos_ - 1), 1, ch);
      Show(text_);
    } else {
      if (pos_ <= length()) {
        text_[static_cast<size_t>(pos_ - 1)] = ch;
      } else {
        text_.push_back(ch);
      }
      console_.Write(std::string_view(&ch, 1));
    }
    if (pos_ < width_) ++pos_;
  }
  // Del, Ins and the cursor keys; other extended keys change nothing.
  void EditKey(uint8_t scanCode, bool& insertMode) {
    switch (scanCode) {
      case scan::kDel:
        DeleteAtCursor();
        break;
      case scan::kIns:
        insertMode = !insertMode;
        break;
      case scan::kLeft:
        if (pos_ > 1) --pos_;
        break;
      case scan::kRight:
        if (pos_ < width_ && pos_ <= length()) ++pos_;
        break;
      case scan::kHome:
        pos_ = 1;
        break;
      case scan::kEnd:
        pos_ = length() < width_ ? length() + 1 : length();
        break;
      default:
        break;
    }
  }
  void Backspace() {
    if (pos_ == 1) return;
    --pos_;
    DeleteAtCursor();
  }
  void Restore(const std::string& original) {
    text_ = original;
    Show(original + Blanks(width_ - length()));
  }

 private:
  int length() const { return static_cast<int>(text_.size()); }
  void DeleteAtCursor() {
    if (pos_ <= length()) text_.erase(static_cast<size_t>(pos_ - 1), 1);
    Show(text_ + " ");
  }

  ScreenLayer& screen_;
  Console& console_;
  const int start_;
  int row_;
  const int width_;
  std::string text_;
  int pos_;
};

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
  if (!host_.console.KeyPressedDuringRun()) return false;
  return ReadKeyCode() == kEsc && !extendedKey_;
}

bool LineInput::EscCodeWaiting() {
  if (!host_.console.KeyPressedDuringRun()) return false;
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
  screen_.GotoCell(col, row);
  TextField field(screen_, host_.console, width, initial);
  field.Show(initial);
  ShowFieldCursor();
  bool first = true;
  for (;;) {
    key = ReadKeyCode();
    // The field is on the cursor's row: a change of the screen's height moves it with the
    // bottom row.
    field.FollowCursorRow();
    bool extended = extendedKey_;
    if (extended && host_.console.keypadCharacter() != 0) {  // a keypad digit types itself here
      key = host_.console.keypadCharacter();
      extended = false;
    }
    const bool printable = IsFieldCharacter(key, extended);
    if (first && printable) field.Clear();  // the first character typed replaces the initial text
    first = false;

    if (printable) {
      field.Type(static_cast<char>(key), insertMode);
    } else if (extended) {
      field.EditKey(key, insertMode);
    } else if (key == kBackspace) {
      field.Backspace();
    } else if (key == kEsc) {
      field.Restore(initial);
    }
    field.PlaceCursor();

    if (!extended && (key == kEnter || key == kEsc)) break;
    if (extended && (key == scan::kUp || key == scan::kDown)) break;
  }
  return field.text();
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
  WriteConsoleAt(col, screen_.CursorRow(), answer);
  console.Write(Blanks(width - static_cast<int>(text.size())));
}

}  // namespace reader
