#pragma once

#include <functional>
#include <string_view>

#include "host/output_wait.h"

namespace reader {

// Where printed bytes go: a device or file, a CUPS destination, or a recorder in tests.
// Bytes pass unchanged. A print run ends with EndRun (a CUPS destination hands the run over as
// one raw job then).
class PrinterChannel {
 public:
  virtual ~PrinterChannel() = default;
  // Not busy, selected, paper present, no error. Never creates anything.
  virtual bool IsReady() = 0;
  // Writes bytes; returns false when the write failed (printing reads and discards this).
  virtual bool Write(std::string_view bytes) = 0;
  virtual void EndRun() = 0;
  // False when the printer did not take the run just ended (a CUPS destination that refused the
  // job or did not answer in time): its bytes are not printed.
  virtual bool LastRunTaken() const { return true; }
  // Asked again and again while the channel waits on its printer: true ends the wait at once,
  // and the ready test or the hand-over fails. Must neither block nor throw.
  virtual void SetStopWaiting(std::function<bool()> stopWaiting) { (void)stopWaiting; }
  // How a write that the printer does not take at once waits (a channel that never waits on a
  // device ignores it).
  virtual void WaitWith(OutputWait& /*wait*/) {}
};

}  // namespace reader
