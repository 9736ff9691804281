// One world step of the busy level (busy_level.h).
#include <benchmark/benchmark.h>

#include "bench/busy_level.h"

namespace quorvex::bench {
namespace {

void BM_WorldStepBusyLevel(benchmark::State& state) {
  BusyGame game;
  game.WarmUp();
  for (auto _ : state) {
    if (game.step >= 400) {
      state.PauseTiming();
      game.WarmUp();
      state.ResumeTiming();
    }
    game.Step();
  }
  state.counters["objects"] = static_cast<double>(game.ObjectCount());
}
BENCHMARK(BM_WorldStepBusyLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex::bench
