#pragma once

#include "host/console.h"
#include "host/file_service.h"
#include "host/pc_hardware.h"
#include "host/printer_channel.h"
#include "host/video_memory.h"

namespace reader {

// The services the reader runs on. The terminal host and the headless host each own one set.
struct Host {
  VideoMemory& video;
  Console& console;
  PcHardware& pc;
  PrinterChannel& printer;
  FileService& files;
};

}  // namespace reader
