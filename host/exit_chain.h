#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/program_end.h"

namespace reader {

// The list of end-of-program steps. A step is pushed at the head; Run takes steps from the head
// one after another until the chain is empty, so every step runs once, newest first.
class ExitChain {
 public:
  using Step = std::function<void()>;

  void PushHead(Step step) { steps_.push_back(std::move(step)); }
  // Removes the head step without running it (a step that hands over to the previous head).
  void PopHead() {
    if (!steps_.empty()) steps_.pop_back();
  }
  bool empty() const { return steps_.empty(); }
  void Run();

 private:
  std::vector<Step> steps_;
};

// How a program run on a host ended: the ProgramEnd it threw (exit code 0 when it returned), or
// the text of the error that ended it (empty: none).
struct ProgramOutcome {
  ProgramEnd end;
  std::string fatal;
};
// Runs program, then the exit chain; after an error the exit chain runs too (an error of its own
// then is ignored). What the program entries of the hosts share.
ProgramOutcome RunWithExitChain(ExitChain& chain, const std::function<void()>& program);
// What a run leaves once the console is given back: "^C" and a line end on standard output
// after Ctrl-Break, "reader: " and the error on standard error. True when an error ended it.
bool ReportOutcome(const ProgramOutcome& outcome);

}  // namespace reader
