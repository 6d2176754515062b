// The random-key soak: every adapter, 25, 43 and 50 rows, the default volume and a phrase-coded
// novel of several text blocks; and some of them with the window's height changing.
// READER_SOAK_KEYS (keys per setting) and READER_SOAK_SEED choose the length and the seed; the
// defaults keep the run short for every test run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <tuple>

#include "tests/soak/soak_run.h"
#include "tests/soak/soak_volumes.h"

namespace reader::soak {
namespace {

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// not the fallback.
long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// Both volumes are built on the first call, whichever is asked for, and then shared by the later
// tests in the process. The reference stays valid because they are static.
const SoakVolume& Volume(int which) {
  static const SoakVolume defaultVolume = DefaultVolume();
  static const SoakVolume novel = NorthangerVolume();
  return which == 0 ? defaultVolume : novel;
}

using Setting = std::tuple<int, Adapter, int>;  // volume, adapter, rows

// One setting's soak; seedOffset tells the soaks of one setting apart.
void RunSoak(const Setting& setting, bool resizes, uint64_t seedOffset) {
  const auto [which, adapter, rows] = setting;
  const SoakVolume& volume = Volume(which);
  if (volume.image.empty()) GTEST_SKIP() << volume.name << " is not there";
  const long keys = EnvNumber("READER_SOAK_KEYS", 3000);
  const uint64_t seed = static_cast<uint64_t>(EnvNumber("READER_SOAK_SEED", 1)) * 1000 +
                        static_cast<uint64_t>(which * 100 + static_cast<int>(adapter) * 10) +
                        seedOffset;
  SoakTally tally;
  const std::string fault = reader::soak::Soak(volume, {adapter, rows, resizes}, seed, keys, tally);
  EXPECT_EQ(fault, "");
  std::cout << "soak: " << tally.keys << " keys, " << tally.waits << " waits checked ("
            << tally.loopWaits << " in the key loop), " << tally.runs << " runs, " << tally.ends
            << " ended by the program\n";
  EXPECT_GT(tally.loopWaits, 0);
}

class Soak : public ::testing::TestWithParam<Setting> {};

TEST_P(Soak, KeepsTheWindowAndBarsWhole) {
  RunSoak(GetParam(), false, static_cast<uint64_t>(std::get<2>(GetParam())));
}

// The same with the window's height changing now and then, also in the middle of a dialogue,
// a box or a run.
class SoakResizing : public ::testing::TestWithParam<Setting> {};

TEST_P(SoakResizing, KeepsTheWindowAndBarsWholeAtEveryHeight) {
  RunSoak(GetParam(), true, 7);
}

// Builds names such as DefaultCga43, using letters and digits alone as GoogleTest requires.
// kAdapters is indexed by the enum value, so its order must follow Adapter.
std::string SettingName(const ::testing::TestParamInfo<Setting>& info) {
  static const char* const kAdapters[] = {"Monochrome", "Cga", "Ega", "Vga"};
  const auto [which, adapter, rows] = info.param;
  return std::string(which == 0 ? "Default" : "Northanger") + kAdapters[static_cast<int>(adapter)] +
         std::to_string(rows);
}

INSTANTIATE_TEST_SUITE_P(EverySetting, Soak,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(Adapter::kMonochrome, Adapter::kCga,
                                                              Adapter::kEga, Adapter::kVga),
                                            ::testing::Values(25, 43, 50)),
                         SettingName);
INSTANTIATE_TEST_SUITE_P(Resizing, SoakResizing,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(Adapter::kMonochrome, Adapter::kVga),
                                            ::testing::Values(25, 50)),
                         SettingName);

}  // namespace
}  // namespace reader::soak
