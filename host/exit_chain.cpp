/*
 * Runs the end-of-program steps and turns the way a program ended, by return, ProgramEnd or error,
 * into an outcome to report.
 */
#include "host/exit_chain.h"

#include <cstdio>
#include <exception>

namespace reader {

void ExitChain::Run() {
  while (!steps_.empty()) {
    // The step leaves the list before it runs, so one that throws or calls Run again is not
    // repeated.
    Step step = std::move(steps_.back());
    steps_.pop_back();
    if (step) step();
  }
}

ProgramOutcome RunWithExitChain(ExitChain& chain, const std::function<void()>& program) {
  ProgramOutcome outcome;
  try {
    program();
    chain.Run();
  } catch (const ProgramEnd& programEnd) {
    // The chain is not run here: Console runs it before it throws ProgramEnd.
    outcome.end = programEnd;
  } catch (const std::exception& error) {
    outcome.fatal = error.what();
  } catch (...) {
    outcome.fatal = "unexpected error";
  }
  if (!outcome.fatal.empty()) {
    try {
      chain.Run();
    } catch (...) {
      // The program is ending on an error already.
    }
  }
  return outcome;
}

bool ReportOutcome(const ProgramOutcome& outcome) {
  if (outcome.end.ctrlBreak) {
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
  }
  if (outcome.fatal.empty()) return false;
  std::fprintf(stderr, "reader: %s\n", outcome.fatal.c_str());
  return true;
}

}  // namespace reader
