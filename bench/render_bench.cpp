// Painting a busy level with the shipped pictures: every cell seen, walls,
// water, mist and dark patches, 4 named figures, 40 monsters, 10 turrets,
// projectiles in flight and 150 pickups, all animated.
#include <benchmark/benchmark.h>

#include "core/game/game.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "core/render/level_view.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "tests/render/render_world.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// The cell flags of a patchwork level: a walled border, wall pillars, and
// bands of water, mist and darkness; every cell seen.
const char* PatchworkCell(int x, int y) {
  if (x == 1 || y == 1 || x == LevelWidth || y == LevelHeight) return "03";
  if (x % 7 == 0 && y % 4 == 0) return "03";
  if (x >= 30 && x <= 33) return "12";  // water
  if (y >= 16 && y <= 18) return "0A";  // mist
  if (x >= 8 && x <= 10) return "06";   // dark
  return "02";
}

std::string PatchworkCampaign() {
  std::string text = "Patchwork~\r\n#\r\nM ";
  for (int y = 1; y <= LevelHeight; ++y) {
    for (int x = 1; x <= LevelWidth; ++x) text += PatchworkCell(x, y);
  }
  text += "~\r\n";
  for (int i = 0; i < 4; ++i)
    text += "S 0 0 " + std::to_string(5 + 9 * i) + " " + std::to_string(6 + 4 * i) + "\r\n";
  auto place = [&](int t, int s, int x, int y) {
    text += "O " + std::to_string(t) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
            std::to_string(y) + " 1 0 0 0 0 0\r\n";
  };
  for (int i = 0; i < 40; ++i) place(GroupMonster, i % 5, 2 + (i * 9) % 36, 2 + (i * 7) % 20);
  for (int i = 0; i < 10; ++i) place(GroupTurret, i % 7, 3 + i * 3, i % 2 == 0 ? 2 : 22);
  const int pickups[] = {5, 6, 7, 17, 19, 20, 26};
  for (int i = 0; i < 150; ++i) place(pickups[i % 7], i % 2, 2 + (i * 13) % 36, 2 + (i * 11) % 20);
  return text + "$\r\n";
}

void BM_PaintBusyLevel(benchmark::State& state) {
  render_test::EnsureGuiApplication();
  test::TempGameDir dir;
  dir.Write("map/patchwork.mmc", PatchworkCampaign());
  HeadlessHost host;
  Game g(test::ShippedCatalogue(), host);
  g.GameDir = dir.Path();
  g.CampaignPath = dir.PathOf("map/patchwork.mmc");
  HeadlessSetup setup;
  setup.slots = 4;
  setup.sides = {1, 2, 3, 4};
  StartHeadlessGame(g, setup);
  for (int32_t step = 1; step <= 30; ++step) {
    StepInputs inputs = NoInputs();
    for (int slot = 0; slot < 4; ++slot)
      inputs[slot] = MakeInputWord(step % 3 == 0 ? 0 : -1, (step / 6 + slot) % 4);
    WorldStep(g, HeadlessTick(g, setup, step, inputs));
  }
  for (TMazeLevel& level : g.Maps[0].levels) {
    for (uint32_t& cell : level.cells) cell |= CellSeen;
  }
  g.LocalPlayer->selected = 1;

  LevelView view(g.catalogue);
  ViewOptions options;
  options.showNames = state.range(0) != 0;
  for (int n = 0; n < MaxSlots; ++n) options.slotColours[n] = qRgb(255, 40 * (n % 4), 0);
  ViewLabels labels;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PaintLevelView(g, view, options, labels));
    ++g.TickCount;  // the water and mist frames move on
  }
  size_t objects = 0;
  ForEachInChain(g.objects, g.Maps[0].levels[0].objects, [&](TMazeObject&) { ++objects; });
  state.counters["objects"] = static_cast<double>(objects);
}
// Argument: names drawn (1) or not (0).
BENCHMARK(BM_PaintBusyLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex
