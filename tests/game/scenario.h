// Scenario tests of the world step: a campaign of a few lines written for the
// test, started and stepped through the same entry points as quorvex-sim.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "core/rules/start.h"
#include "core/script/entry_points.h"
#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/groups.h"
#include "core/world/tables.h"
#include "core/world/text.h"
#include "tests/support/fixtures.h"

namespace quorvex::scenario {

// A level drawn as 23 rows of 39 characters: '#' wall, '~' water, anything
// else plain floor. Missing rows and columns are floor.
inline std::string CellLine(const std::vector<std::string>& rows) {
  std::string hex = "M ";
  for (int y = 0; y < LevelHeight; ++y) {
    for (int x = 0; x < LevelWidth; ++x) {
      const char c = y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())
                         ? rows[y][x]
                         : '.';
      hex += c == '#' ? "01" : c == '~' ? "10" : "00";
    }
  }
  return hex + "~\r\n";
}

// A one-map campaign "Test" whose level 0 has the given cells and lines
// (O and S lines, with CR LF added).
inline std::string Campaign(const std::vector<std::string>& rows, const std::vector<std::string>& lines) {
  std::string text = "Test\r\nA test map.~\r\n#\r\n" + CellLine(rows);
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "$\r\n";
}

struct Scenario {
  test::TempGameDir dir;
  HeadlessHost host;
  Game g{test::ShippedCatalogue(), host};
  HeadlessSetup setup;
  int32_t step = 0;

  // Starts the campaign text (and its script, when given).
  void Start(const std::string& campaign, const std::string& script = "") {
    dir.Write("map/t.mmc", campaign);
    if (!script.empty()) dir.Write("map/t.mmc.txt", script);
    g.GameDir = dir.Path();
    g.CampaignPath = dir.PathOf("map/t.mmc");
    StartHeadlessGame(g, setup);
  }

  // One world step with the given words (slot, word); other slots send none.
  void Step(std::initializer_list<std::pair<int, uint16_t>> words = {}) {
    StepInputs inputs = NoInputs();
    for (auto [slot, word] : words) inputs[slot] = word;
    WorldStep(g, HeadlessTick(g, setup, ++step, inputs));
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  TPlayer& Player(int slot = 0) { return *g.Players.at(slot); }
  TMazeObject& Figure(int slot = 0) { return *g.objects.Get(Player(slot).obj); }

  std::vector<TMazeObject*> Chain(int level = 0) {
    std::vector<TMazeObject*> out;
    ForEachInChain(g.objects, g.Maps.at(g.CurrentMapIndex).levels.at(level).objects,
                   [&](TMazeObject& o) { out.push_back(&o); });
    return out;
  }
  // The first object of group t (and kind s, when given) on a level.
  TMazeObject* Find(int t, int s = -1, int level = 0) {
    for (TMazeObject* o : Chain(level)) {
      if (o->t == t && (s < 0 || o->s == s)) return o;
    }
    return nullptr;
  }
  int Count(int t, int s, int act, int level = 0) {
    int n = 0;
    for (TMazeObject* o : Chain(level)) n += o->t == t && o->s == s && o->act == act ? 1 : 0;
    return n;
  }

  std::string Log() const { return Utf8FromCp1251(g.log.text); }
};

// Input words.
inline constexpr uint16_t Move(int dir) { return MakeInputWord(-1, dir); }
inline constexpr uint16_t Fire(int kind, int dir) { return MakeInputWord(kind, dir); }

}  // namespace quorvex::scenario
