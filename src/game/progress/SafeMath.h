#pragma once

#include <cstdint>
#include <limits>

// Money, earnings and prices stop at the ends of the 32-bit range instead of wrapping round.
inline int SaturateToInt(std::int64_t value) {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  return static_cast<int>(value > kMax ? kMax : value < kMin ? kMin : value);
}

inline int SaturatingAdd(int a, int b) { return SaturateToInt(static_cast<std::int64_t>(a) + b); }

inline int SaturatingMul(int a, int b) { return SaturateToInt(static_cast<std::int64_t>(a) * b); }

// floor() of a float as an int; values past the int range (and NaN) stop at its ends, where a
// plain conversion would be undefined.
inline int FloorToIntSaturated(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value < -2147483648.0f) return std::numeric_limits<int>::min();
  const int truncated = static_cast<int>(value);
  return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}
