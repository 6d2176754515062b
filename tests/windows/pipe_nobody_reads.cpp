// A printer that takes no bytes, for the end-to-end tests: serves the named pipe NAME (as
// \\.\pipe\NAME), a new instance for every client, and never reads any of them. Usage:
// pipe_nobody_reads NAME; runs until it is killed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pipe_nobody_reads NAME\n", stderr);
    return 2;
  }
  const std::string name = std::string("\\\\.\\pipe\\") + argv[1];
  std::vector<HANDLE> held;
  for (;;) {
    const HANDLE pipe =
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                         PIPE_UNLIMITED_INSTANCES, 0, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 1;
    if (held.empty()) {
      std::puts("serving");
      std::fflush(stdout);
    }
    // Kept open and never read, so that a client's writes stall once the buffer is full.
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return 1;
    held.push_back(pipe);
  }
}
