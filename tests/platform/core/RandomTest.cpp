/*
 * Checks the shared random generator: equal seeds repeat a sequence, integer ranges leave out the
 * top, and float ranges may reach it. Each test seeds first, so its draws do not depend on what
 * ran before.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/Random.h"

using platform::core::Random;

namespace {

TEST(Random, SameSeedSameSequence) {
  auto draw = [](std::uint64_t seed) {
    Random::Seed(seed);
    std::vector<int> values;
    for (int i = 0; i < 16; ++i) values.push_back(Random::Range(0, 1000));
    return values;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(Random, IntegerRangeExcludesTheTopAndReachesEveryValue) {
  Random::Seed(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int value = Random::Range(-2, 3);
    ASSERT_GE(value, -2);
    ASSERT_LT(value, 3);
    seen.insert(value);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty or reversed range gives its first bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 4), 5);
  // The width of this range is 2^32 - 1, which does not fit in an int.
  const int wide = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, FloatRangeStaysInsideBothEnds) {
  Random::Seed(2);
  // Both start inside the range but short of the limits checked below, so the draws themselves
  // have to reach close to each end.
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    const float value = Random::Range(0.5f, 1.5f);
    ASSERT_GE(value, 0.5f);
    ASSERT_LE(value, 1.5f);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  EXPECT_LT(low, 0.51f);
  EXPECT_GT(high, 1.49f);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
