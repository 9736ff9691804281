// Monster planning of the busy level (busy_level.h): one PlanMonsters call,
// as a world step makes it, must take 50 us or less.
#include <benchmark/benchmark.h>

#include "bench/busy_level.h"
#include "core/rules/monsters.h"

namespace quorvex::bench {
namespace {

void BM_PlanMonstersBusyLevel(benchmark::State& state) {
  BusyGame game;
  game.WarmUp();
  for (auto _ : state) {
    // Each call plans a fresh step of the running game, with the monsters
    // the last step left idle or waiting.
    state.PauseTiming();
    game.WarmUp();
    game.Step();
    state.ResumeTiming();
    PlanMonsters(*game.g, 0);
  }
  state.counters["objects"] = static_cast<double>(game.ObjectCount());
}
BENCHMARK(BM_PlanMonstersBusyLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex::bench
