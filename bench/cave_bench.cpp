// Construction of one generated cave: 100 us or less.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/rules/cave.h"
#include "core/world/groups.h"
#include "tests/support/fixtures.h"

namespace quorvex::bench {
namespace {

// A map of one level with a cave entrance of kind 3 whose v4 is the
// benchmark's argument (the stock grows with it).
void BM_BuildCaveLevel(benchmark::State& state) {
  HeadlessHost host;
  Game g(test::ShippedCatalogue(), host);
  g.Maps.resize(1);
  g.CurrentMapIndex = 0;
  TMazeObject* entrance = nullptr;
  auto reset = [&] {
    g.objects.Clear();
    g.Maps[0].levels.assign(1, TMazeLevel{});
    g.Maps[0].levels.reserve(256);
    entrance = &Create(g);
    entrance->t = GroupCave;
    entrance->s = 3;
    entrance->x = 6;
    entrance->y = 5;
    entrance->v4 = static_cast<int32_t>(state.range(0));
    LinkAtHead(g.Maps[0].levels[0].objects, *entrance);
  };
  reset();
  uint32_t seed = 1;
  size_t objects = 0;
  for (auto _ : state) {
    if (g.Maps[0].level_count() > 200) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
    const size_t before = g.objects.LiveCount();
    TMazeMaps& map = g.Maps[0];
    const int32_t index = map.level_count();
    map.levels.emplace_back();
    g.rng.seed = seed++;
    BuildCaveLevel(g, 0, index, 0, *entrance, 5, 5);
    objects = g.objects.LiveCount() - before;
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BuildCaveLevel)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex::bench
