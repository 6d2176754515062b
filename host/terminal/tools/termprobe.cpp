// reader-termprobe MODE [FILE]: runs on the terminal host.
//   keys FILE    shows each key as the console reads it and appends it to FILE ("C 41" for a
//                character code, "E 48" for an extended key, both hexadecimal); the first line of
//                FILE is the process id. Ends only by Ctrl-C or a signal.
//   screen FILE  a test screen: every code page 437 glyph, the sixteen foregrounds and the
//                sixteen backgrounds with bright backgrounds on, samples of the monochrome
//                renderings; FILE gets the process id. The first key hides the cursor, the
//                second shows it again at column 20 of row 12, the third ends with exit code 0.
//   stdout       writes a line to standard output before any screen and ends with code 3.
//   throw        shows a screen, then fails with an exception.
//   abort        shows a screen, then aborts.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/terminal/terminal_host.h"

namespace {

using reader::Host;

void AppendLine(const std::string& file, const std::string& line) {
  if (FILE* f = std::fopen(file.c_str(), "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

void WriteAt(Host& host, int col, int row, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    host.video.Put(reader::VideoMemory::IndexOf(col + static_cast<int>(i), row),
                   static_cast<uint8_t>(text[i]), attr);
  }
}

void ShowKeys(Host& host, const std::string& file) {
  AppendLine(file, std::to_string(getpid()));
  WriteAt(host, 1, 1, "Keys:", 0x07);
  int row = 2;
  for (;;) {
    char line[16];
    const uint8_t code = host.console.ReadKey();
    if (code == 0) {
      std::snprintf(line, sizeof line, "E %02X", host.console.ReadKey());
    } else {
      std::snprintf(line, sizeof line, "C %02X", code);
    }
    AppendLine(file, line);
    WriteAt(host, 1, row, std::string(line) + "   ", 0x07);
    row = row % host.video.rows() + 1;
    if (row == 1) row = 2;
  }
}

void ShowTestScreen(Host& host, const std::string& file) {
  AppendLine(file, std::to_string(getpid()));
  reader::BiosRegisters regs;
  regs.ax = 0x1003;  // bit 7: bright backgrounds
  regs.bx = 0x0000;
  host.pc.Int10(regs);
  for (int code = 0; code < 256; ++code) {
    host.video.Put(reader::VideoMemory::IndexOf(code % 64 + 1, code / 64 + 1),
                   static_cast<uint8_t>(code), 0x07);
  }
  for (int colour = 0; colour < 16; ++colour) {
    WriteAt(host, colour * 2 + 1, 6, "F" + std::string(1, "0123456789ABCDEF"[colour]),
            static_cast<uint8_t>(colour));
    WriteAt(host, colour * 2 + 1, 7, "B" + std::string(1, "0123456789ABCDEF"[colour]),
            static_cast<uint8_t>(colour << 4 | 0x0F));
  }
  // Samples of the monochrome renderings: reverse, underline, bold, normal, blank.
  WriteAt(host, 1, 8, "RV", 0x70);
  WriteAt(host, 4, 8, "UL", 0x01);
  WriteAt(host, 7, 8, "BO", 0x0F);
  WriteAt(host, 10, 8, "NO", 0x07);
  WriteAt(host, 13, 8, "BL", 0x00);
  WriteAt(host, 16, 8, "end", 0x07);
  host.console.GotoXY(10, 10);
  host.console.ReadKey();
  regs.ax = 0x0100;  // cursor shape: start line above end line hides it
  regs.cx = 0x2000;
  host.pc.Int10(regs);
  WriteAt(host, 1, 11, "cursor off", 0x07);
  host.console.ReadKey();
  regs.ax = 0x0100;  // the normal shape again
  regs.cx = 0x0607;
  host.pc.Int10(regs);
  WriteAt(host, 1, 12, "cursor on", 0x07);
  host.console.GotoXY(20, 12);
  host.console.ReadKey();
  host.console.Halt(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string file = argc > 2 ? argv[2] : "/dev/null";
  return reader::RunOnTerminal(nullptr, [&](Host& host) {
    if (mode == "keys") {
      ShowKeys(host, file);
    } else if (mode == "screen") {
      ShowTestScreen(host, file);
    } else if (mode == "stdout") {
      host.console.WriteStdout("plain line\n");
      host.console.Halt(3);
    } else if (mode == "throw" || mode == "abort") {
      WriteAt(host, 1, 1, "failing", 0x07);
      host.console.KeyPressed();
      if (mode == "abort") std::abort();
      throw std::runtime_error("probe failure");
    } else {
      host.console.WriteStdout("usage: reader-termprobe keys|screen|stdout|throw|abort [FILE]\n");
      host.console.Halt(2);
    }
  });
}
