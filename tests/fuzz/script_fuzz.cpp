// Fuzzing the campaign language: any script text, however broken, must give
// a script error or run; it must never crash or corrupt memory.
//
// Input: the campaign script, then optionally a NUL byte and an object
// command. The script is prepared as at campaign load, its start section
// runs, then the command runs (or, without one, a call of the first
// function). Each run may read StepBudget statements, far fewer than the
// game's limit, so that an endless loop costs an input little; past it a run
// stops as it does in the game. A small string limit keeps the memory of a
// run bounded. Both are set only here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/replay/world_copy.h"
#include "core/script/entry_points.h"
#include "core/world/errors.h"
#include "core/world/groups.h"

namespace {

using namespace quorvex;

std::shared_ptr<const Catalogue> FuzzCatalogue() {
  static const auto cat = [] {
    auto c = std::make_shared<Catalogue>();
    c->ObjectTypes.resize(6);
    c->ObjectTypes[GroupFigure].resize(1);
    c->ObjectTypes[GroupFigure][0].name = "hero";
    c->ObjectTypes[GroupAmmo].resize(1);
    c->ObjectTypes[GroupAmmo][0].name = "ammo";
    return c;
  }();
  return cat;
}

constexpr int32_t StepBudget = 10000;
constexpr size_t StringLimit = 1 << 14;

// The world every input starts from: two players, a map of two levels, the
// first player's figure (the hero) with an ammo box after it on level 0.
// It is built once, and each input runs on an exact copy of it (CopyGame), so
// that no input sees what an earlier one did, and none pays for making a
// game again (the object pool's room, the script's stack), which under the
// sanitizer cost more than most inputs' runs.
struct Worlds {
  Worlds() {
    start.Maps.resize(1);
    start.Maps[0].levels.resize(2);
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_unique<TPlayer>();
      p->index = i;
      p->serial = start.nextPlayerSerial++;
      start.Players.push_back(std::move(p));
    }
    start.LocalPlayer = start.Players[0].get();
    TMazeObject& h = Create(start);
    h.player = start.Players[0].get();
    h.x = 3;
    LinkAtHead(start.Maps[0].levels[0].objects, h);
    TMazeObject& a = Create(start);
    a.t = GroupAmmo;
    LinkAfter(h, a);
    start.Players[0]->obj = h.self;
    hero = h.self;
    ammo = a.self;
    ClearScript(start);
    start.script.stepBudget = StepBudget;
    start.script.maxStringLength = StringLimit;
  }

  HeadlessHost startHost;
  Game start{FuzzCatalogue(), startHost};
  ObjRef hero;
  ObjRef ammo;
  HeadlessHost host;
  Game g{FuzzCatalogue(), host};  // the copy an input runs on
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string scriptText = input.substr(0, split);
  const std::string command = split == std::string::npos ? std::string() : input.substr(split + 1);

  static Worlds worlds;
  worlds.host = HeadlessHost();
  CopyGame(worlds.start, worlds.g);
  Game& g = worlds.g;

  g.script.ScriptText = scriptText;
  try {
    PrepareScript(g);
    RunStartSection(g);
  } catch (const GameError&) {
  }
  std::string text = command;
  if (text.empty() && !g.script.ScriptFunctions.empty()) {
    text = g.script.ScriptFunctions.front().name + " 1, 'a', 2;";
  }
  // Either may be gone by now: a script can free objects.
  TMazeObject* hero = g.objects.Get(worlds.hero);
  TMazeObject* ammo = g.objects.Get(worlds.ammo);
  RunCommand(g, hero, ammo, text);
  RunCommand(g, ammo, nullptr, "msg owner.x; mov target.x, 1;");
  return 0;
}
