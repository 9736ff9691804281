// The game's one random generator. In a network game every machine draws the
// same sequence: the seed travels in every tick message, and the number and
// order of the draws in every rule are binding.
#pragma once

#include <cstdint>

namespace quorvex {

struct RandomGenerator {
  uint32_t seed = 0;

  // Advances the seed (seed * 134775813 + 1 mod 2^32) and returns the upper
  // 32 bits of seed * n, n taken as unsigned 32 bits: 0..n-1 for
  // 1 <= n < 2^31, and 0 for n = 0.
  uint32_t Random(uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
  }
};

// The seed the host takes from the clock: milliseconds since midnight UTC.
inline constexpr uint32_t SeedFromTimeOfDay(int hour, int minute, int second, int msec) {
  return static_cast<uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + msec);
}

}  // namespace quorvex
