// The hot keys' table and the keyboard repeat's speed scale; no X server needed.
#include "platform/hot_key_table.h"
#include "platform/keyboard_repeat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavelo {
namespace {

// Ids 1 to 8 each map to one keypad keysym, and 0, 9 and -1 fall outside the table and must give
// 0, meaning no key.
TEST(HotKeyTable, EachIdentifierNamesItsKeypadKeyAndOthersNone) {
  const struct {
    int id;
    std::uint32_t keysym;
  } cases[] = {
      {1, 0xffab /* KP_Add */},      {2, 0xffad /* KP_Subtract */}, {3, 0xffb9 /* KP_9 */}, {4, 0xffb3 /* KP_3 */},
      {5, 0xffb0 /* KP_0 */},        {6, 0xffb1 /* KP_1 */},        {7, 0xffb2 /* KP_2 */}, {8, 0xffb8 /* KP_8 */},
      {0, 0},                        {9, 0},                        {-1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(hotKeySym(c.id), c.keysym) << "id " << c.id;
}

// The vectors are compared whole, so the order alt, alt|CapsLock, alt|NumLock,
// alt|CapsLock|NumLock counts as well. With a NumLock mask of 0, alt|0 would equal alt, so only
// two states are expected instead of four with repeats.
TEST(HotKeyTable, AltCountsWithEveryLockCombinationAndNoDuplicates) {
  constexpr std::uint16_t alt = 0x08, capsLock = 0x02, numLock = 0x10;
  const struct {
    const char* name;
    std::uint16_t numLockMask;
    std::vector<std::uint16_t> states;
  } cases[] = {
      {"NumLock on its own modifier", numLock, {alt, alt | capsLock, alt | numLock, alt | capsLock | numLock}},
      {"no modifier carries NumLock", 0, {alt, alt | capsLock}},
  };
  for (const auto& c : cases) EXPECT_EQ(hotKeyModifierStates(alt, capsLock, c.numLockMask), c.states) << c.name;
}

// The expected intervals fit a rate that rises in equal steps from 2.5 per second at speed 0 to 30
// at speed 31, turned into whole milliseconds. Speed 15 gives 2.5 + 15 × 27.5 / 31 ≈ 15.8 per
// second, about 63 ms. 25 div 7 is 3 in whole numbers. Each pair is checked in both directions.
TEST(KeyboardRepeatScale, SpeedsMapLinearlyFromTwoAndAHalfToThirtyPerSecond) {
  const struct {
    const char* name;
    int speed;
    int intervalMs;
  } cases[] = {
      {"slowest", 0, 400},
      {"fastest", 31, 33},
      {"the remote's slower speed from the X default (25 div 7)", 3, 194},
      {"middle", 15, 63},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repeatIntervalOfSpeed(c.speed), c.intervalMs) << c.name;
    EXPECT_EQ(repeatSpeedOfInterval(c.intervalMs), c.speed) << c.name;
  }
}

// 40 ms is 25 per second, which lies between steps and comes out at speed 25. Zero and negative
// intervals count as the fastest end, not the slowest.
TEST(KeyboardRepeatScale, IntervalsOutsideTheScaleClampToItsEnds) {
  const struct {
    const char* name;
    int intervalMs;
    int speed;
  } cases[] = {
      {"the X server's default 25 per second", 40, 25},
      {"slower than the slowest", 2000, 0},
      {"faster than the fastest", 10, 31},
      {"no interval at all", 0, 31},
      {"a negative interval", -5, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(repeatSpeedOfInterval(c.intervalMs), c.speed) << c.name;
}

// Rounding to whole milliseconds must not shift any speed from 0 to kMaxRepeatSpeed onto a
// neighbour.
TEST(KeyboardRepeatScale, EverySpeedSurvivesTheRoundTripThroughItsInterval) {
  for (int speed = 0; speed <= kMaxRepeatSpeed; ++speed)
    EXPECT_EQ(repeatSpeedOfInterval(repeatIntervalOfSpeed(speed)), speed) << "speed " << speed;
}

// Without X11, reading gives no value and writing reports failure. capture, slowDown and restore
// are called in their usual order only to show that they run with no display.
TEST(KeyboardRepeatOffX11, ReadsNothingAndRestoresNothing) {
  EXPECT_FALSE(readKeyboardRepeat().has_value());
  EXPECT_FALSE(writeKeyboardRepeat({500, 40}));
  KeyboardRepeat repeat;
  repeat.capture();
  repeat.slowDown(7);
  repeat.restore();
}

}  // namespace
}  // namespace tavelo
