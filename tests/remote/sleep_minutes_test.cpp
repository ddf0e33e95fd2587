// The sleep timer's minutes as typed.
#include "remote/sleep_minutes.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

// Surrounding spaces are trimmed, and 0 or negative values become 1. Fractions, text, empty input
// and anything past 9999, including a number too long for an int, give no minutes.
TEST(SleepMinutes, WholeNumbersOnly) {
  const struct {
    const char* typed;
    std::optional<int> minutes;
  } cases[] = {
      {"20", 20}, {" 15 ", 15}, {"9999", 9999}, {"0", 1}, {"-3", 1},
      {"", std::nullopt}, {"abc", std::nullopt}, {"2.5", std::nullopt}, {"10000", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSleepMinutes(c.typed), c.minutes) << c.typed;
}

}  // namespace
