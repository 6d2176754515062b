/*
 * Sorts a console control event number into a key press or a signal number; every number above 2
 * counts as a SIGTERM.
 */
#include "host/windows/control_events.h"

namespace reader {

ControlEventMeaning MeaningOfControlEvent(uint32_t event) {
  constexpr int kSigHup = 1;
  constexpr int kSigInt = 2;
  constexpr int kSigTerm = 15;
  switch (event) {
    case 0:
      return {.ctrlCKey = true};
    case 1:
      return {.signal = kSigInt};
    case 2:
      return {.signal = kSigHup, .endsProcess = true};
    default:
      return {.signal = kSigTerm, .endsProcess = true};
  }
}

}  // namespace reader
