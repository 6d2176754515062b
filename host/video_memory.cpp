/*
 * Sizes the screen's character and attribute arrays together.
 */
#include "host/video_memory.h"

namespace reader {

VideoMemory::VideoMemory(int rows)
    : rows_(rows),
      chars_(static_cast<size_t>(rows * kColumns), ' '),
      attrs_(static_cast<size_t>(rows * kColumns), 0x07) {}

void VideoMemory::Resize(int rows) {
  if (rows == rows_) return;
  rows_ = rows;
  // Row-major order with a fixed width lets the kept cells stay at their indices.
  chars_.resize(static_cast<size_t>(rows * kColumns), ' ');
  attrs_.resize(static_cast<size_t>(rows * kColumns), 0x07);
  ++generation_;
}

}  // namespace reader
