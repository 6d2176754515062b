#include <iostream>
#include <string>
#include <vector>

#include "packer/pack_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return reader::RunPackCommand(args, std::cout, std::cerr);
}
