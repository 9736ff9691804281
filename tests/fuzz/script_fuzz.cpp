// Fuzzing the campaign language: any script text, however broken, must give
// a script error or run; it must never crash or corrupt memory.
//
// Input: the campaign script, then optionally a NUL byte and an object
// command. The script is prepared as at campaign load, its start section
// runs, then the command runs (or, without one, a call of the first
// function). A step budget ends endless loops and a small string limit keeps
// the memory of a run bounded; both are set only here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game/create.h"
#include "core/game/game.h"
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

constexpr int64_t StepBudget = 10000;
constexpr size_t StringLimit = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string scriptText = input.substr(0, split);
  const std::string command = split == std::string::npos ? std::string() : input.substr(split + 1);

  HeadlessHost host;
  Game g(FuzzCatalogue(), host);
  g.Maps.resize(1);
  g.Maps[0].levels.resize(2);
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_unique<TPlayer>();
    p->index = i;
    p->serial = g.nextPlayerSerial++;
    g.Players.push_back(std::move(p));
  }
  g.LocalPlayer = g.Players[0].get();
  TMazeObject& hero = Create(g);
  hero.player = g.Players[0].get();
  hero.x = 3;
  LinkAtHead(g.Maps[0].levels[0].objects, hero);
  TMazeObject& ammo = Create(g);
  ammo.t = GroupAmmo;
  LinkAfter(hero, ammo);
  g.Players[0]->obj = hero.self;

  ClearScript(g);
  g.script.ScriptText = scriptText;
  g.script.stepBudget = StepBudget;
  g.script.maxStringLength = StringLimit;
  try {
    PrepareScript(g);
    RunStartSection(g);
  } catch (const GameError&) {
  } catch (const ScriptStepLimit&) {
  }
  g.script.stepBudget = StepBudget;
  try {
    std::string text = command;
    if (text.empty() && !g.script.ScriptFunctions.empty()) {
      text = g.script.ScriptFunctions.front().name + " 1, 'a', 2;";
    }
    RunCommand(g, &hero, &ammo, text);
    RunCommand(g, &ammo, nullptr, "msg owner.x; mov target.x, 1;");
  } catch (const ScriptStepLimit&) {
  }
  return 0;
}
