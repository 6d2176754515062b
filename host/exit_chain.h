#pragma once

#include <functional>
#include <vector>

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

}  // namespace reader
