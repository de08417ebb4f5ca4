/*
 * Draws all random values of a thread from one PCG32 state, so the order of calls decides which
 * value each caller gets; an empty integer range uses up no draw.
 */
#include "platform/core/Random.h"

namespace platform::core {
namespace {

struct Pcg32 {
  std::uint64_t state = 0x853c49e6748fea9bULL;
  std::uint64_t inc = 0xda3e39cb94b95bdbULL;

  std::uint32_t Next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // At rot 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
};

Pcg32& generator() {
  thread_local Pcg32 instance;
  return instance;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  Pcg32& g = generator();
  g.state = 0;
  g.inc = (seed << 1u) | 1u;
  g.Next();
  g.state += seed;
  g.Next();
}

std::uint32_t Random::NextUInt32() { return generator().Next(); }

int Random::Range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  // Widened first, because INT_MAX minus INT_MIN overflows an int. For Range(0, 10) a draw of 2^31
  // gives offset 5.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
  // Multiply-shift maps 32 random bits onto the span without a modulo.
  const std::uint64_t offset = (static_cast<std::uint64_t>(NextUInt32()) * span) >> 32u;
  return static_cast<int>(min + static_cast<std::int64_t>(offset));
}

float Random::value() {
  constexpr float kTop = 16777215.0f;  // 2^24 - 1: every step is exact in a float
  return static_cast<float>(NextUInt32() >> 8u) / kTop;
}

float Random::Range(float min, float max_inclusive) {
  const float t = value();
  return min * (1.0f - t) + max_inclusive * t;
}

}  // namespace platform::core
