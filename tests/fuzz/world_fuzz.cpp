// Fuzzing the world step: a level filled with arbitrary objects (any group,
// kind, parameters, state and command) and players sending arbitrary input
// words must step without a crash, a hang or a memory error, whatever the
// rules make of it.
//
// The input drives a small builder: cells, up to 64 objects, a few start
// points and players, then up to 300 steps of input words. The catalogue is
// empty, so every name and picture lookup takes the path of a missing type.
// Scripts run with the game's own statement limit (the commands below never
// loop); an object limit, set only here, keeps each run short.
//
// Each input builds its world in a game that CopyGame has first made an exact
// copy of an empty one, so that no input sees what an earlier one did, and
// none pays for making a game again (the object pool's room, the script's
// stack), which under the sanitizer cost more than most inputs' steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "core/replay/world_copy.h"
#include "core/rules/start.h"
#include "core/script/entry_points.h"
#include "core/world/cells.h"
#include "core/world/errors.h"

namespace {

using namespace quorvex;

// Object commands a campaign might carry, the world-changing ones included.
const std::array<const char*, 12> Commands = {
    "",
    "",
    "mov can_walk, 0;",
    "msg owner.name;",
    "mov owner.next, target;",
    "mov target.next, owner;",
    "mov target.x, owner.x; mov target.y, owner.y+1;",
    "mov target.act, act_explosion; mov target.t, 25;",
    "mov owner.t, 2; mov owner.s, 4;",
    "local player, 'p', owner.player; mov p.level, 7; mov p.armor, -5;",
    "create_obj target, owner.x, owner.y;",
    "mov target.lv, 1;",
};

int32_t SmallOrWide(FuzzedDataProvider& in, int32_t low, int32_t high) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(low, high) : in.ConsumeIntegral<int32_t>();
}

std::string LogDir() {
  static const std::string dir = [] {
    const QString path = QDir::temp().filePath(QStringLiteral("quorvex-world-fuzz"));
    QDir().mkpath(path + QStringLiteral("/Log"));
    return path.toStdString();
  }();
  return dir;
}

// The empty game every input starts from, and the game it runs in.
struct Worlds {
  Worlds() {
    start.GameDir = LogDir();
    g.GameDir = LogDir();
    ClearScript(start);
    // Fire that spreads for ever or a script that makes walkers without end
    // reach the game's object limit; a smaller limit than a real game's keeps
    // each run short, and the path past the limit is the same.
    start.objectLimit = 4096;
  }

  HeadlessHost startHost;
  Game start{std::make_shared<const Catalogue>(), startHost};
  HeadlessHost host;
  Game g{std::make_shared<const Catalogue>(), host};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static Worlds worlds;
  worlds.host = HeadlessHost();
  CopyGame(worlds.start, worlds.g);
  Game& g = worlds.g;

  TMazeMaps& map = g.Maps.emplace_back();
  const int levels = in.ConsumeIntegralInRange(1, 3);
  map.levels.resize(static_cast<size_t>(levels));
  for (TMazeLevel& level : map.levels) {
    const uint8_t fill = in.ConsumeIntegral<uint8_t>() & 0x1B;
    for (uint32_t& cell : level.cells) cell = LoadedFloor | (in.ConsumeBool() ? fill : 0);
  }
  const int objects = in.ConsumeIntegralInRange(0, 64);
  for (int i = 0; i < objects; ++i) {
    TMazeObject& o = Create(g);
    o.t = in.ConsumeIntegralInRange<int32_t>(0, 36);
    o.s = SmallOrWide(in, 0, 9);
    o.x = in.ConsumeIntegralInRange<int32_t>(0, 40);
    o.y = in.ConsumeIntegralInRange<int32_t>(0, 24);
    for (int d = 0; d < 6; ++d) o.V(d) = SmallOrWide(in, -3, 12);
    o.act = in.ConsumeIntegralInRange<int32_t>(0, 8);
    o.dir = in.ConsumeIntegralInRange<int32_t>(-1, 5);
    o.w = SmallOrWide(in, 0, 8);
    o.wait = in.ConsumeIntegralInRange<int32_t>(-1, 5);
    o.lv = in.ConsumeIntegralInRange<int32_t>(0, levels - 1);
    o.cmd = Commands[in.ConsumeIntegralInRange<size_t>(0, Commands.size() - 1)];
    o.OnDamage = Commands[in.ConsumeIntegralInRange<size_t>(0, Commands.size() - 1)];
    TMazeLevel& level = map.levels[o.lv];
    AppendToChain(g.objects, level.objects, o);
  }
  const int starts = in.ConsumeIntegralInRange(1, 4);
  for (int i = 0; i < starts; ++i) {
    TStartPoint& sp = map.starts.emplace_back();
    sp.side = in.ConsumeIntegralInRange(0, 2);
    sp.level = in.ConsumeIntegralInRange(0, levels - 1);
    sp.x = in.ConsumeIntegralInRange(1, LevelWidth);
    sp.y = in.ConsumeIntegralInRange(1, LevelHeight);
  }

  HeadlessSetup setup;
  setup.slots = in.ConsumeIntegralInRange(1, 4);
  GameSetup game;
  for (int i = 0; i < setup.slots; ++i) {
    LobbySlot slot;
    slot.name = "P" + std::to_string(i);
    slot.side = in.ConsumeIntegralInRange(0, 2);
    slot.socket = i + 1;
    g.SlotSockets[i] = slot.socket;
    game.roster.push_back(slot);
  }
  game.ownSlot = in.ConsumeIntegralInRange(0, setup.slots - 1);
  setup.friendlyFire = in.ConsumeBool();
  g.IsHost = true;
  g.GameRunning = true;
  try {
    StartGame(g, game, false);
    for (TPlayer* p = nullptr; auto& player : g.Players) {
      p = player.get();
      if (p == nullptr) continue;
      p->armor = SmallOrWide(in, -1, 20);
      p->w[in.ConsumeIntegralInRange(0, 7)] = SmallOrWide(in, 0, 5);
      p->a[in.ConsumeIntegralInRange(0, 10)] = SmallOrWide(in, 0, 3);
      p->mana = SmallOrWide(in, 0, 5);
      p->wand1 = SmallOrWide(in, -1, 7);
    }
    const int steps = in.ConsumeIntegralInRange(1, 300);
    for (int n = 1; n <= steps; ++n) {
      StepInputs inputs = NoInputs();
      for (int slot = 0; slot < setup.slots; ++slot) inputs[slot] = in.ConsumeIntegral<uint16_t>();
      WorldStep(g, HeadlessTick(g, setup, n, inputs));
    }
    WorldHash(g);
  } catch (const GameError&) {
  }
  return 0;
}
