// Codes from the stamped carrier-detect changes of the receiver.
#include "remote/remote_codes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelo;

namespace {

// Feeds changes at the given stamps; collects every code a change ended, then polls at pollMs.
std::vector<QString> codesOf(const std::vector<std::int64_t>& stamps, std::int64_t pollMs) {
  RemoteCodeReader reader;
  std::vector<QString> codes;
  for (const std::int64_t stamp : stamps)
    if (auto code = reader.change(stamp)) codes.push_back(*code);
  if (auto code = reader.poll(pollMs)) codes.push_back(*code);
  return codes;
}

std::vector<std::int64_t> burst(std::int64_t from, const std::vector<int>& gaps) {
  std::vector<std::int64_t> stamps{from};
  for (const int gap : gaps) stamps.push_back(stamps.back() + gap);
  return stamps;
}

std::vector<std::int64_t> joined(std::vector<std::int64_t> first, const std::vector<std::int64_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(RemoteCodes, GapsBecomeCodeTexts) {
  constexpr std::int64_t kFortyDaysMs = 40LL * 24 * 3600 * 1000;
  const struct {
    const char* name;
    std::vector<std::int64_t> stamps;
    std::int64_t pollMs;
    std::vector<QString> codes;
  } cases[] = {
      {"a burst with gaps of 2, 1 and 1 ms", burst(100, {2, 1, 1}), 200, {"2,1,1,"}},
      {"a gap of 14 ms stays inside the burst", burst(100, {14, 3}), 200, {"14,3,"}},
      {"a gap of 15 ms splits two bursts", burst(100, {2, 15, 3}), 200, {"2,", "3,"}},
      {"one lone change makes no code", {100}, 200, {}},
      {"a burst after 40 idle days", joined(burst(100, {2}), burst(kFortyDaysMs, {5, 6, 7})), kFortyDaysMs + 100,
       {"2,", "5,6,7,"}},
      {"no code while the newest change is 14 ms old", burst(100, {2, 2}), 118, {}},
      };
  for (const auto& c : cases) EXPECT_EQ(codesOf(c.stamps, c.pollMs), c.codes) << c.name;
}

TEST(RemoteCodes, ChatteringLineIsDroppedAsNoise) {
  RemoteCodeReader reader;
  std::int64_t stamp = 10;
  for (int change = 0; change < 2000; ++change) EXPECT_FALSE(reader.change(stamp += 1));
  EXPECT_FALSE(reader.poll(stamp + 100)) << "a burst over 2,048 characters is noise";
  // The next press is read as usual.
  for (const std::int64_t next : burst(stamp + 200, {4, 4, 4, 4, 4, 4, 4, 4}))
    EXPECT_FALSE(reader.change(next));
  EXPECT_EQ(reader.poll(stamp + 500), QString("4,4,4,4,4,4,4,4,"));
}

TEST(RemoteCodes, ShortCodesAreNotUsable) {
  EXPECT_FALSE(isUsableCode("2,1,1,2,1,1,2,1"));   // 15 characters
  EXPECT_TRUE(isUsableCode("2,1,1,2,1,1,2,1,"));   // 16
  EXPECT_FALSE(isUsableCode(""));
}

}  // namespace
