#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "host/exit_chain.h"

namespace reader {

// An end-of-program step that holds only while a command runs: pushed at the head of the exit
// chain when made, taken off again when the command ends, unless the program ended meanwhile and
// the chain has run it.
class ScopedExitStep {
 public:
  ScopedExitStep(ExitChain& chain, std::function<void()> step)
      : chain_(chain), ran_(std::make_shared<bool>(false)) {
    chain_.PushHead([ran = ran_, step = std::move(step)] {
      *ran = true;
      step();
    });
  }
  ~ScopedExitStep() {
    if (!*ran_) chain_.PopHead();
  }
  ScopedExitStep(const ScopedExitStep&) = delete;
  ScopedExitStep& operator=(const ScopedExitStep&) = delete;

 private:
  ExitChain& chain_;
  std::shared_ptr<bool> ran_;
};

}  // namespace reader
