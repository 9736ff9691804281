#include "tests/game/scenario.h"

namespace quorvex::scenario {
namespace {

// Two machines of one network game: the same campaign, the same tick stream,
// each with its own local player. They must agree on the world at every tick.
TEST(Determinism, TwoInstancesAgreeOnEveryTick) {
  Scenario a, b;
  a.setup.slots = b.setup.slots = 3;
  a.setup.sides = b.setup.sides = {1, 2, 1};
  a.setup.local = 0;
  b.setup.local = 2;
  a.setup.seed = b.setup.seed = 77;
  const std::string campaign = test::BuiltGameDir() + "/map/first.mmc";
  for (Scenario* s : {&a, &b}) {
    s->g.GameDir = s->dir.Path();
    s->g.CampaignPath = campaign;
    StartHeadlessGame(s->g, s->setup);
  }
  ASSERT_EQ(WorldHash(a.g), WorldHash(b.g));
  RandomGenerator inputs{12345};
  for (int step = 1; step <= 400; ++step) {
    StepInputs words = NoInputs();
    for (int slot = 0; slot < 3; ++slot) {
      const uint32_t r = inputs.Random(10);
      if (r < 6) words[slot] = Move(static_cast<int>(r % 4));
      if (r == 6) words[slot] = Fire(static_cast<int>(inputs.Random(7)), static_cast<int>(inputs.Random(4)));
    }
    for (Scenario* s : {&a, &b}) WorldStep(s->g, HeadlessTick(s->g, s->setup, step, words));
    ASSERT_EQ(WorldHash(a.g), WorldHash(b.g)) << "step " << step;
  }
  EXPECT_GT(a.g.TickCount, 0);
}

}  // namespace
}  // namespace quorvex::scenario
