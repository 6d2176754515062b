#include "host/program_run.h"

#include <exception>

namespace reader {

ProgramOutcome RunProgram(const std::function<void(Host&)>& program, Host& host,
                          ExitChain& exitChain) {
  ProgramOutcome outcome;
  try {
    program(host);
    exitChain.Run();
  } catch (const ProgramEnd& programEnd) {
    outcome.end = programEnd;
  } catch (const std::exception& error) {
    outcome.fatal = error.what();
  } catch (...) {
    outcome.fatal = "unexpected error";
  }
  if (!outcome.fatal.empty()) {
    try {
      exitChain.Run();
    } catch (...) {
      // The program is ending on an error already.
    }
  }
  return outcome;
}

}  // namespace reader
