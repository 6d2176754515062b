/*
 * Removes a step before calling it, so a step may change the chain.
 */
#include "host/exit_chain.h"

namespace reader {

void ExitChain::Run() {
  while (!steps_.empty()) {
    Step step = std::move(steps_.back());
    steps_.pop_back();
    if (step) step();
  }
}

}  // namespace reader
