// The busy level of the world-step benchmarks: 4 figures walking and
// shooting, 40 monsters, 10 turrets firing, projectiles in flight and 150
// pickups on an open level with a few pillars.
#pragma once

#include <memory>
#include <string>

#include "core/game/game.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "tests/support/fixtures.h"

namespace quorvex::bench {

// Builds a campaign as text and runs it as a headless game whose four slots get scripted input.
// BusyGame writes the text to a temporary folder once, Restart starts a new Game from it, and Step
// advances that game by one tick. WarmUp may replace the game, so pointers into g must not be kept
// across it.
inline std::string BusyCampaign() {
  std::string text = "Busy~\r\n#\r\nM ";
  for (int y = 1; y <= LevelHeight; ++y) {
    for (int x = 1; x <= LevelWidth; ++x) {
      const bool border = x == 1 || y == 1 || x == LevelWidth || y == LevelHeight;
      // Pillars stand where both conditions meet, such as (6, 5) and (12, 10).
      const bool pillar = x % 6 == 0 && y % 5 == 0;
      text += border || pillar ? "03" : "02";
    }
  }
  text += "~\r\n";
  for (int i = 0; i < 4; ++i) text += "S 0 0 " + std::to_string(4 + 8 * i) + " 12\r\n";
  auto object = [&](int t, int s, int x, int y, const std::string& v) {
    text += "O " + std::to_string(t) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
            std::to_string(y) + " " + v + "\r\n";
  };
  for (int i = 0; i < 40; ++i) {
    object(GroupMonster, i % 5, 3 + (i * 7) % 34, 3 + (i * 5) % 18, "0 0 0 0 0 0");
  }
  for (int i = 0; i < 10; ++i) {
    object(GroupTurret, i % 7, 4 + i * 3, i % 2 == 0 ? 2 : 22, "3 3 3 3 0 0");
  }
  for (int i = 0; i < 150; ++i) {
    // The column repeats after 36 pickups and the row after 20, so a cell recurs only after 180
    // and these 150 all differ.
    const int groups[] = {5, 6, 7, 9, 14, 17, 26};
    object(groups[i % 7], i % 3, 2 + (i * 11) % 36, 2 + (i * 13) % 20, "1 0 0 0 0 0");
  }
  return text + "$\r\n";
}

struct BusyGame {
  test::TempGameDir dir;
  HeadlessHost host;
  std::unique_ptr<Game> g;
  HeadlessSetup setup;
  int32_t step = 0;

  BusyGame() {
    dir.Write("map/busy.mmc", BusyCampaign());
    setup.slots = 4;
    setup.sides = {1, 2, 3, 4};
    Restart();
  }
  void Restart() {
    g = std::make_unique<Game>(test::ShippedCatalogue(), host);
    g->GameDir = dir.Path();
    g->CampaignPath = dir.PathOf("map/busy.mmc");
    StartHeadlessGame(*g, setup);
    // Set again on every restart, after the start, because the new game has its own players.
    for (auto& p : g->Players) {
      p->armor = 1000000;
      p->w[0] = p->w[1] = 1000000;
    }
    step = 0;
  }
  void Step() {
    ++step;
    StepInputs inputs = NoInputs();
    for (int slot = 0; slot < 4; ++slot) {
      // The direction changes every 8 steps and differs between slots: at step 10, slot 1 gets (1
      // + 1) % 4 = 2.
      const int dir = (step / 8 + slot) % 4;
      inputs[slot] = step % 5 == 0 ? MakeInputWord(slot % 2, dir) : MakeInputWord(-1, dir);
    }
    WorldStep(*g, HeadlessTick(*g, setup, step, inputs));
  }
  // Steps until projectiles are in flight; a game that has run long (its
  // figures dead, its monsters spread) starts again first.
  void WarmUp() {
    // From step 50 to 399 a call does nothing; at 400 it restarts and runs 50 steps.
    if (step >= 400) Restart();
    while (step < 50) Step();
  }
  size_t ObjectCount() const {
    size_t n = 0;
    // Counts only the chain of the first map's first level.
    ForEachInChain(g->objects, g->Maps[0].levels[0].objects, [&](const TMazeObject&) { ++n; });
    return n;
  }
};

}  // namespace quorvex::bench
