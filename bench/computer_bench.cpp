// Computer players on the coliseum: the time their decisions take per tick,
// and a tick of sixteen computer players against one of sixteen idle slots.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/computer/computer_player.h"
#include "core/game/game.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "tests/support/fixtures.h"

namespace quorvex::bench {
namespace {

// The coliseum with 16 slots on 8 sides, `computers` of them played by the
// computer (the rest idle). Starts again after 3,000 steps so the fight never
// settles into an empty arena.
struct Coliseum {
  test::TempGameDir dir;
  HeadlessHost host;
  std::unique_ptr<Game> g;
  HeadlessSetup setup;
  std::vector<ComputerPlayer> computers;
  int32_t computerCount;
  int32_t step = 0;

  explicit Coliseum(int32_t count) : computerCount(count) {
    setup.slots = MaxSlots;
    for (int i = 0; i < MaxSlots; ++i) setup.sides.push_back(i % 8 + 1);
    Restart();
  }
  void Restart() {
    g = std::make_unique<Game>(test::ShippedCatalogue(), host);
    g->GameDir = dir.Path();
    g->CampaignPath = test::BuiltGameDir() + "/map/arena_coliseum.mmc";
    StartHeadlessGame(*g, setup);
    computers.clear();
    const ComputerSkill skills[] = {ComputerSkill::Novice, ComputerSkill::Fighter, ComputerSkill::Master};
    for (int i = 0; i < computerCount; ++i) computers.push_back(MakeComputerPlayer(i, skills[i % 3]));
    step = 0;
  }
  StepInputs Decide() {
    StepInputs words = NoInputs();
    for (ComputerPlayer& cp : computers) words[cp.slot] = DecideInput(*g, cp);
    return words;
  }
  void Step(const StepInputs& words) { WorldStep(*g, HeadlessTick(*g, setup, ++step, words)); }
};

// The decisions of 15 computer players for one tick (the world step between
// two ticks is not timed).
void BM_ComputerDecisions15(benchmark::State& state) {
  Coliseum arena(15);
  for (auto _ : state) {
    const StepInputs words = arena.Decide();
    state.PauseTiming();
    arena.Step(words);
    if (arena.step >= 3000) arena.Restart();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComputerDecisions15)->Unit(benchmark::kMicrosecond);

// A whole tick of the coliseum: sixteen computer players deciding and the
// world stepping, against sixteen slots that send nothing.
void BM_ColiseumTick(benchmark::State& state) {
  Coliseum arena(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    arena.Step(arena.Decide());
    if (arena.step >= 3000) {
      state.PauseTiming();
      arena.Restart();
      state.ResumeTiming();
    }
  }
  state.SetLabel(state.range(0) == 0 ? "16 idle slots" : "16 computer players");
}
BENCHMARK(BM_ColiseumTick)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex::bench
