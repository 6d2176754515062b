#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "packer/pack_command.h"

int main(int argc, char** argv) {
  // A file-size limit makes the image write fail (and its temporary file go) instead of killing
  // the packer half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return reader::RunPackCommand(args, std::cout, std::cerr);
}
