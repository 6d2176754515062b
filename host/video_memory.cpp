/*
 * Starts the screen as blanks in attribute 0x07, with generation at 0.
 */
#include "host/video_memory.h"

namespace reader {

VideoMemory::VideoMemory(int rows)
    : rows_(rows),
      chars_(static_cast<size_t>(rows * kColumns), ' '),
      attrs_(static_cast<size_t>(rows * kColumns), 0x07) {}

}  // namespace reader
