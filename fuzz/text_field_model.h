#pragma once

#include <cstdint>
#include <string>

namespace reader::fuzz {

// The text field's editing rules, kept apart from the console: what the text, the position and
// the insert mode become after each key. The fuzz target checks the real field against it.
class TextFieldModel {
 public:
  TextFieldModel(int width, std::string initial, bool insertMode)
      : width_(width), orig_(initial), text_(std::move(initial)), insert_(insertMode) {
    pos_ = length() + 1;
  }

  // Takes one key; true when it ends the input.
  bool Press(uint8_t code, bool extended) {
    const bool printable = !extended && code >= 32 && code <= 125;
    if (first_ && printable) {
      text_.clear();
      pos_ = 1;
    }
    first_ = false;
    if (pos_ <= width_ && printable) {
      if (insert_) {
        if (length() < width_) {
          text_.insert(static_cast<size_t>(pos_ - 1), 1, static_cast<char>(code));
          if (pos_ < width_) ++pos_;
        }
      } else {
        if (pos_ <= length()) {
          text_[static_cast<size_t>(pos_ - 1)] = static_cast<char>(code);
        } else {
          text_.push_back(static_cast<char>(code));
        }
        if (pos_ < width_) ++pos_;
      }
    } else if (extended) {
      switch (code) {
        case 83:  // Del
          Delete();
          break;
        case 82:  // Ins
          insert_ = !insert_;
          break;
        case 75:  // Left
          if (pos_ > 1) --pos_;
          break;
        case 77:  // Right
          if (pos_ < width_ && pos_ <= length()) ++pos_;
          break;
        case 71:  // Home
          pos_ = 1;
          break;
        case 79:  // End
          pos_ = length() < width_ ? length() + 1 : length();
          break;
        default:
          break;
      }
    } else if (code == 8) {  // Backspace
      if (pos_ > 1) {
        --pos_;
        Delete();
      }
    } else if (code == 27) {  // Esc
      text_ = orig_;
    }
    return extended ? (code == 72 || code == 80) : (code == 13 || code == 27);
  }

  const std::string& text() const { return text_; }
  int pos() const { return pos_; }
  int length() const { return static_cast<int>(text_.size()); }
  bool insertMode() const { return insert_; }

 private:
  void Delete() {
    if (pos_ <= length()) text_.erase(static_cast<size_t>(pos_ - 1), 1);
  }

  int width_;
  std::string orig_;
  std::string text_;
  bool insert_;
  int pos_ = 1;
  bool first_ = true;
};

}  // namespace reader::fuzz
