#pragma once

#include <functional>
#include <string>

#include "host/exit_chain.h"
#include "host/host.h"
#include "host/program_end.h"

namespace reader {

// How a run of the program on a host ended: ProgramEnd as thrown (an end of its own: exit code
// 0), or fatal set to the error that ended it.
struct ProgramOutcome {
  ProgramEnd end;
  std::string fatal;
};

// Runs program on host, then the exit chain. ProgramEnd ends the run as it is (its exit chain has
// run); any other exception runs the exit chain (an error in it is dropped: the program is ending
// on an error already) and gives the error as fatal.
ProgramOutcome RunProgram(const std::function<void(Host&)>& program, Host& host,
                          ExitChain& exitChain);

}  // namespace reader
