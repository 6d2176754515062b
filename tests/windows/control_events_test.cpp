#include "host/windows/control_events.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

// The console's control events as the handler takes them (a real console's close, log-off and
// shut-down cannot be made under wine's console on a terminal).
TEST(ControlEvents, CtrlCIsTheKeyTheOthersEndTheProgramAsSignals) {
  struct Case {
    uint32_t event;
    bool ctrlCKey;
    int signal;
    bool endsProcess;
  };
  const Case cases[] = {
      {0, true, 0, false},   // CTRL_C_EVENT
      {1, false, 2, false},  // CTRL_BREAK_EVENT: SIGINT
      {2, false, 1, true},   // CTRL_CLOSE_EVENT: SIGHUP
      {5, false, 15, true},  // CTRL_LOGOFF_EVENT: SIGTERM
      {6, false, 15, true},  // CTRL_SHUTDOWN_EVENT: SIGTERM
  };
  for (const Case& c : cases) {
    const ControlEventMeaning meaning = MeaningOfControlEvent(c.event);
    EXPECT_EQ(meaning.ctrlCKey, c.ctrlCKey) << c.event;
    EXPECT_EQ(meaning.signal, c.signal) << c.event;
    EXPECT_EQ(meaning.endsProcess, c.endsProcess) << c.event;
  }
}

}  // namespace
}  // namespace reader
