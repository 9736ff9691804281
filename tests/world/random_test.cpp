/*
 * Pins the random generator to fixed numbers, so that a given seed keeps giving the same draws,
 * and checks that reseeding turns the host's time of day into milliseconds since midnight.
 */
#include <gtest/gtest.h>

#include "core/game/game.h"
#include "core/world/random.h"

namespace quorvex {
namespace {

TEST(Random, MatchesKnownSequence) {
  struct Draw {
    uint32_t n, result, seedAfter;
  };
  // One generator runs through the rows, so their order matters. Each result fits n * seedAfter /
  // 2^32 rounded down: 100 * 134775814 / 2^32 gives 3.
  const Draw draws[] = {
      {100, 0, 1u},
      {100, 3, 134775814u},
      {100, 86, 3698175007u},
      {6, 1, 870078620u},
      {0, 0, 1172187917u},  // Random(0) is 0 but still advances the seed
      {4294967295u, 2884733761u, 2884733762u},
      {2147483648u, 684384293u, 1368768587u},
      {1, 0, 694906232u},
  };
  RandomGenerator rng;
  for (const Draw& d : draws) {
    EXPECT_EQ(rng.Random(d.n), d.result) << "n = " << d.n;
    EXPECT_EQ(rng.seed, d.seedAfter) << "n = " << d.n;
  }
}

TEST(Random, SameSeedSameSequence) {
  RandomGenerator a{12345}, b{12345};
  const uint32_t expected[] = {385, 289, 79};
  for (uint32_t e : expected) {
    EXPECT_EQ(a.Random(1000), e);
    EXPECT_EQ(b.Random(1000), e);
  }
}

TEST(Random, SeedFromTimeOfDayCountsMilliseconds) {
  EXPECT_EQ(SeedFromTimeOfDay(0, 0, 0, 0), 0u);
  // 9:05:07.250 is 32707250 ms.
  EXPECT_EQ(SeedFromTimeOfDay(9, 5, 7, 250), ((9u * 60 + 5) * 60 + 7) * 1000 + 250);
  EXPECT_EQ(SeedFromTimeOfDay(23, 59, 59, 999), 86399999u);
}

// A host whose clock stands still at a chosen moment.
class FixedClockHost : public HeadlessHost {
 public:
  TimeOfDay UtcTimeOfDay() override { return {13, 14, 15, 16}; }
};

TEST(Random, ReseedTakesTheHostsClock) {
  FixedClockHost host;
  Game game(std::make_shared<const Catalogue>(), host);
  // A seed unlike the expected 47655016, so a Reseed that did nothing would fail.
  game.rng.seed = 7;
  Reseed(game);
  EXPECT_EQ(game.rng.seed, ((13u * 60 + 14) * 60 + 15) * 1000 + 16);
}

}  // namespace
}  // namespace quorvex
