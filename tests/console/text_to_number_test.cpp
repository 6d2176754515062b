/*
 * Runs TextToNumber over a table of texts, where an empty optional marks one it must reject, such
 * as a trailing blank or a lone sign.
 */
#include "console/text_to_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace reader {
namespace {

struct NumberCase {
  std::string text;
  std::optional<int32_t> value;
};

TEST(TextToNumber, Cases) {
  // Large values wrap at 32 bits instead of failing: 4294967295 gives -1 and 4294967296 gives 0.
  const std::vector<NumberCase> cases = {
      {"18", 18},         {"19", 19},        {"-1", -1},
      {"256", 256},       {"abc", {}},       {"+7", 7},
      {"$0C", 12},        {"$ff", 255},      {"000001", 1},
      {" 12", 12},        {"12 ", {}},       {"", {}},
      {"$", {}},          {"-$10", -16},     {"   ", {}},
      {"-", {}},          {"1 2", {}},       {"0x10", {}},
      {"$1G", {}},        {"--1", {}},       {"2147483647", 2147483647},
      {"4294967295", -1}, {"4294967296", 0}, {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},  {"\t1", {}},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace reader
