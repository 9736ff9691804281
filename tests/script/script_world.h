// A small world for the interpreter's tests: one map of two levels, a hero
// (the local player's figure) and a few objects, with a catalogue that names
// a handful of types. Output of a run is read back as "log|log!error" in
// UTF-8.
#pragma once

#include <memory>
#include <string>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/script/entry_points.h"
#include "core/world/errors.h"
#include "core/world/groups.h"
#include "core/world/text.h"
#include "tests/support/objects.h"

namespace quorvex::testing {

inline std::shared_ptr<Catalogue> TinyCatalogue() {
  auto cat = std::make_shared<Catalogue>();
  cat->ObjectTypes.resize(8);
  cat->ObjectTypes[GroupFigure].resize(1);
  cat->ObjectTypes[GroupFigure][0].name = Cp1251FromUtf8("Герой");
  cat->ObjectTypes[GroupAmmo].resize(2);
  cat->ObjectTypes[GroupAmmo][0].name = Cp1251FromUtf8("Патроны");
  cat->ObjectTypes[GroupAmmo][1].name = Cp1251FromUtf8("Стрелы");
  cat->ObjectTypes[GroupGold].resize(1);
  cat->ObjectTypes[GroupGold][0].name = Cp1251FromUtf8("Камень");
  return cat;
}

struct ScriptWorld {
  explicit ScriptWorld(int slotCount = 1) : g(TinyCatalogue(), host) {
    g.Maps.resize(1);
    g.Maps[0].levels.resize(2);
    g.MapIndex = 0;
    for (int i = 0; i < slotCount; ++i) {
      auto p = std::make_unique<TPlayer>();
      p->index = i;
      p->serial = g.nextPlayerSerial++;
      p->name = Cp1251FromUtf8(i == 0 ? "Вася" : "Петя");
      p->side = 1;
      g.Players.push_back(std::move(p));
    }
    g.LocalPlayer = g.Players[0].get();

    // Level 0, in chain order: hero, ammo1, ammo2, rock; level 1: one more ammo.
    hero = &Place(0, GroupFigure, 0, 5, 7);
    hero->player = g.Players[0].get();
    for (int d = 0; d < 6; ++d) hero->V(d) = 30 + d;
    g.Players[0]->obj = hero->self;
    g.Players[0]->w[0] = 7;
    ammo1 = &Place(0, GroupAmmo, 0, 3, 4);
    ammo2 = &Place(0, GroupAmmo, 1, 8, 9);
    rock = &Place(0, GroupGold, 0, 2, 2);
    Place(1, GroupAmmo, 0, 1, 1);
    ClearScript(g);
  }

  TMazeObject& Place(int level, int t, int s, int x, int y) { return test::PlaceObject(g, t, s, x, y, level); }

  // Loads a script (UTF-8) as the campaign loader does. Returns the load
  // error in UTF-8, or "".
  std::string Load(const std::string& utf8Script) {
    ClearScript(g);
    g.script.ScriptText = Cp1251FromUtf8(utf8Script);
    try {
      PrepareScript(g);
    } catch (const GameError& e) {
      return Utf8FromCp1251(e.what());
    }
    return {};
  }

  // Runs a command (UTF-8) with the hero as owner.
  void Command(const std::string& utf8Text, TMazeObject* target) {
    RunCommand(g, hero, target, Cp1251FromUtf8(utf8Text));
  }

  // The log lines joined by "|", then "!" and the error boxes' texts; UTF-8.
  std::string Output() const {
    std::string out = Utf8FromCp1251(g.log.text);
    std::string joined;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find("\r\n", start);
      if (end == std::string::npos) end = out.size();
      if (!joined.empty()) joined += '|';
      joined += out.substr(start, end - start);
      start = end + 2;
    }
    std::string errors = Utf8FromCp1251(host.errors);
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) errors.pop_back();
    if (!errors.empty()) joined += "!" + errors;
    return joined;
  }

  HeadlessHost host;
  Game g;
  TMazeObject* hero = nullptr;
  TMazeObject* ammo1 = nullptr;
  TMazeObject* ammo2 = nullptr;
  TMazeObject* rock = nullptr;
};

}  // namespace quorvex::testing
