// A small hand-built world for the rules' tests: the shipped catalogue, one
// or more maps of a few empty levels, players placed directly with their
// figures, and a transcript of every line the message log received (it
// survives the log being cleared by a new map's start). Transcripts are read
// back in UTF-8 with "\n" line ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/script/entry_points.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/text.h"
#include "tests/support/fixtures.h"
#include "tests/support/objects.h"

namespace quorvex::testing {

class RecordingHost : public HeadlessHost {
 public:
  void LogChanged() override {
    if (game == nullptr) return;
    const std::string& text = game->log.text;
    transcript += text.size() >= seen ? text.substr(seen) : text;
    seen = text.size();
  }

  const Game* game = nullptr;
  std::string transcript;  // Windows-1251, CR LF
  size_t seen = 0;
};

struct RulesWorld {
  explicit RulesWorld(int maps = 1, int levels = 2) : g(test::ShippedCatalogue(), host) {
    host.game = &g;
    g.GameDir = dir.Path();
    g.Maps.resize(static_cast<size_t>(maps));
    for (int m = 0; m < maps; ++m) {
      TMazeMaps& map = g.Maps[static_cast<size_t>(m)];
      map.name = "map" + std::to_string(m);
      map.levels.resize(static_cast<size_t>(levels));
      for (TMazeLevel& level : map.levels) level.cells.fill(LoadedFloor);
      TStartPoint start;
      start.x = 1;
      start.y = 1;
      map.starts.push_back(start);
      start.x = 39;
      start.y = 23;
      map.starts.push_back(start);
    }
    g.MapIndex = 0;
    g.CurrentMapIndex = 0;
    g.GameRunning = true;
    ClearScript(g);
  }

  // A player in the next slot; the first one is this machine's.
  TPlayer& AddPlayer(const char* utf8Name, int side = 1) {
    auto p = std::make_unique<TPlayer>();
    p->index = static_cast<int32_t>(g.Players.size());
    p->serial = g.nextPlayerSerial++;
    p->name = Cp1251FromUtf8(utf8Name);
    p->side = static_cast<uint8_t>(side);
    LobbySlot slot;
    slot.name = p->name;
    slot.side = side;
    g.setup.roster.push_back(slot);
    g.Players.push_back(std::move(p));
    if (g.LocalPlayer == nullptr) g.LocalPlayer = g.Players.front().get();
    return *g.Players.back();
  }

  // An object appended at the end of a level's chain.
  TMazeObject& Place(int t, int s, int x, int y, int level = 0, int map = 0) {
    return test::PlaceObject(g, t, s, x, y, level, map);
  }

  TMazeObject& Figure(TPlayer& p, int x, int y, int level = 0, int map = 0) {
    TMazeObject& f = Place(GroupFigure, p.pic, x, y, level, map);
    f.player = &p;
    f.up = 1;
    p.obj = f.self;
    return f;
  }

  TMazeLevel& Level(int level, int map = 0) {
    return g.Maps[static_cast<size_t>(map)].levels[static_cast<size_t>(level)];
  }
  uint32_t& Cell(int x, int y, int level = 0) { return CellAt(Level(level), x, y); }

  // The objects of a level in chain order.
  std::vector<TMazeObject*> Chain(int level = 0, int map = 0) {
    std::vector<TMazeObject*> out;
    ForEachInChain(g.objects, Level(level, map).objects,
                   [&](TMazeObject& o) { out.push_back(&o); });
    return out;
  }

  TMazeObject* FigureOf(const TPlayer& p) { return g.objects.Get(p.obj); }

  // Everything logged since the last call, in UTF-8 with "\n" line ends.
  std::string TakeLog() {
    std::string text = Utf8FromCp1251(host.transcript);
    host.transcript.clear();
    std::string out;
    for (char c : text) {
      if (c != '\r') out += c;
    }
    return out;
  }

  std::string Name(int t, int s) const { return Utf8FromCp1251(TypeName(*g.catalogue, t, s)); }

  test::TempGameDir dir;  // Log/ for the log file a new map's start saves
  RecordingHost host;
  Game g;
};

}  // namespace quorvex::testing
