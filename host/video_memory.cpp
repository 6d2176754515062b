#include "host/video_memory.h"

namespace reader {

VideoMemory::VideoMemory(int rows)
    : rows_(rows),
      chars_(static_cast<size_t>(rows * kColumns), ' '),
      attrs_(static_cast<size_t>(rows * kColumns), 0x07) {}

uint8_t VideoMemory::CharAt(int index) const {
  return InRange(index) ? chars_[index] : ' ';
}

uint8_t VideoMemory::AttrAt(int index) const {
  return InRange(index) ? attrs_[index] : 0x07;
}

void VideoMemory::Put(int index, uint8_t ch, uint8_t attr) {
  if (!InRange(index)) return;
  chars_[index] = ch;
  attrs_[index] = attr;
  ++generation_;
}

void VideoMemory::PutChar(int index, uint8_t ch) {
  if (!InRange(index)) return;
  chars_[index] = ch;
  ++generation_;
}

void VideoMemory::PutAttr(int index, uint8_t attr) {
  if (!InRange(index)) return;
  attrs_[index] = attr;
  ++generation_;
}

}  // namespace reader
