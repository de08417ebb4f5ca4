#pragma once

#include <cstdint>

namespace platform::core {

/// The engine-wide random generator of this thread (a PCG32 of our own, so that a seed gives
/// the same game with every standard library).
class Random {
 public:
  static void Seed(std::uint64_t seed);
  /// Uniform in [min, max_exclusive); returns `min` when the range is empty.
  static int Range(int min, int max_exclusive);
  /// Uniform in [min, max_inclusive]; both ends can come up.
  static float Range(float min, float max_inclusive);
  /// Uniform in [0, 1].
  static float value();
  static std::uint32_t NextUInt32();
};

}  // namespace platform::core
