#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reader {

// The text screen's video memory: 80 columns x rows cells, each a code page 437 character and a
// PC attribute byte (host/cell_attribute.h), in row-major order. Cell (col, row), both 1-based, is
// cell number (row - 1) * 80 + (col - 1); a run of cells that passes column 80 goes on at column 1
// of the next row. Accesses beyond the last cell are dropped (writes) or read as a blank (reads).
class VideoMemory {
 public:
  static constexpr int kColumns = 80;

  explicit VideoMemory(int rows);

  int rows() const { return rows_; }
  // Another number of rows: the rows that stay keep their cells, new rows are blanks in 0x07.
  void Resize(int rows);
  int cellCount() const { return rows_ * kColumns; }

  static int IndexOf(int col, int row) { return (row - 1) * kColumns + (col - 1); }

  // Inline: every frame reads each cell, and every drawn character writes one.
  uint8_t CharAt(int index) const { return InRange(index) ? chars_[index] : ' '; }
  uint8_t AttrAt(int index) const { return InRange(index) ? attrs_[index] : 0x07; }
  void Put(int index, uint8_t ch, uint8_t attr) {
    if (!InRange(index)) return;
    chars_[index] = ch;
    attrs_[index] = attr;
    ++generation_;
  }
  void PutChar(int index, uint8_t ch) {
    if (!InRange(index)) return;
    chars_[index] = ch;
    ++generation_;
  }
  void PutAttr(int index, uint8_t attr) {
    if (!InRange(index)) return;
    attrs_[index] = attr;
    ++generation_;
  }

  // Counts every change, so a host can tell whether the screen needs presenting.
  uint64_t generation() const { return generation_; }

 private:
  bool InRange(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(cellCount());
  }

  int rows_;
  std::vector<uint8_t> chars_;
  std::vector<uint8_t> attrs_;
  uint64_t generation_ = 0;
};

}  // namespace reader
