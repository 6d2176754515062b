#pragma once

#include <string_view>

#include "host/output_wait.h"

namespace reader {

// Writes every byte to fd, a file or device opened with O_NONBLOCK. Whenever it takes no more,
// the write waits through `wait` (null: a plain wait for the file). False on a write error or
// when the wait gives the write up.
bool WriteWithoutBlocking(int fd, std::string_view bytes, OutputWait* wait);

}  // namespace reader
