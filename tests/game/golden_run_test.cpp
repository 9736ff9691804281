// Long recorded runs whose world hashes are pinned. Each run folds the world
// hash of every step into one digest and keeps the hash at a few checkpoints,
// so that a change which alters the world at any step is caught, and the
// checkpoints tell roughly where it first shows. Speed-ups and tidying of the
// rules must leave these figures exactly as they are; a deliberate change of a
// rule that these runs reach updates them in the same commit, with the reason.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "bench/busy_level.h"
#include "tests/game/scenario.h"

namespace quorvex::scenario {
namespace {

std::string FixtureBytes(const std::string& relative) {
  std::ifstream in(std::string(QUORVEX_TEST_FIXTURES) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in.good()) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// Folds the hash of each step into a running digest (FNV-1a over the bytes).
struct RunDigest {
  uint64_t value = 1469598103934665603ull;
  std::map<int, std::string> checkpoints;

  void Add(int step, uint64_t hash) {
    for (int i = 0; i < 8; ++i) {
      value ^= (hash >> (8 * i)) & 0xFF;
      value *= 1099511628211ull;
    }
    if (step % 1000 == 0) checkpoints[step] = Hex(hash);
  }
};

void ExpectRun(const RunDigest& got, const std::string& digest, const std::map<int, std::string>& checkpoints) {
  for (const auto& [step, hash] : checkpoints) {
    EXPECT_EQ(got.checkpoints.count(step) ? got.checkpoints.at(step) : "missing", hash) << "step " << step;
  }
  EXPECT_EQ(Hex(got.value), digest) << "the world differs at some step";
}

// The busy level of the benchmarks: four figures walking and shooting among
// 40 monsters, 10 turrets and 150 pickups.
TEST(GoldenRun, BusyLevel) {
  bench::BusyGame busy;
  RunDigest run;
  for (int step = 1; step <= 3000; ++step) {
    busy.Step();
    run.Add(step, WorldHash(*busy.g));
  }
  // (The laser turrets' flashes once vanished as though they were the last
  // piece of a beam trail; only a projectile is such a piece now.)
  ExpectRun(run, "e76348c6ebf87af7",
            {{1000, "4f2a1e14a13b40ae"}, {2000, "853eb8930021c2b9"}, {3000, "a13f72b42ea7d7d2"}});
}

// A campaign of several levels with monsters, a cave, plaques, secrets and a
// script, played by four slots on two sides with random input words.
TEST(GoldenRun, CampaignWithScript) {
  Scenario s;
  s.dir.Write("map/golden.mmc", FixtureBytes("golden/first.mmc"));
  s.dir.Write("map/golden.mmc.txt", FixtureBytes("golden/first.mmc.txt"));
  s.setup.slots = 4;
  s.setup.sides = {1, 2, 1, 2};
  s.setup.seed = 2024;
  s.g.GameDir = s.dir.Path();
  s.g.CampaignPath = s.dir.PathOf("map/golden.mmc");
  StartHeadlessGame(s.g, s.setup);

  // Each slot walks one way for a while, now and then acts in place or fires.
  RandomGenerator inputs{4242};
  std::array<int, 4> heading{}, left{};
  RunDigest run;
  for (int step = 1; step <= 5000; ++step) {
    StepInputs words = NoInputs();
    for (int slot = 0; slot < 4; ++slot) {
      if (left[slot]-- <= 0) {
        heading[slot] = static_cast<int>(inputs.Random(4));
        left[slot] = 1 + static_cast<int>(inputs.Random(15));
      }
      const uint32_t r = inputs.Random(12);
      if (r < 9) words[slot] = Move(heading[slot]);
      if (r == 9) words[slot] = Move(4);
      if (r == 10) words[slot] = Fire(static_cast<int>(inputs.Random(10)), heading[slot]);
    }
    WorldStep(s.g, HeadlessTick(s.g, s.setup, step, words));
    run.Add(step, WorldHash(s.g));
  }
  ExpectRun(run, "14e0b3f4d51a67dd",
            {{1000, "e4fb6d47410b55e6"},
             {2000, "9778b68213d4607b"},
             {3000, "73636ada76cd72dc"},
             {4000, "3e87972cc6d0d5f0"},
             {5000, "daaa78adcbfe8f7d"}});
}

}  // namespace
}  // namespace quorvex::scenario
