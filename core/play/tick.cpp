#include "core/play/tick.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/game/game.h"
#include "core/play/object_pass.h"
#include "core/rules/monsters.h"
#include "core/rules/start.h"
#include "core/script/entry_points.h"
#include "core/world/cells.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"
#include "core/world/text.h"
#include "core/world/wrap.h"

namespace quorvex {
namespace {

bool AnyConnection(const Game& g) {
  return std::any_of(g.SlotSockets.begin(), g.SlotSockets.end(), [](int32_t s) { return s >= 0; });
}

bool ConnectedPlayer(const Game& g) {
  for (size_t i = 0; i < g.Players.size() && i < MaxSlots; ++i) {
    const TPlayer* p = g.Players[i].get();
    if (p != nullptr && p->socket >= 0 && p->socket == g.SlotSockets[i]) return true;
  }
  return false;
}

// Turns an input word into the figure's action for this step.
void ApplyInput(TPlayer& p, TMazeObject& o, uint16_t word) {
  const int direction = InputDirection(word);
  o.dir = direction == InputNoDirection ? NoDirection : direction;
  o.w = InputWeapon(word);
  if (o.act == act_destroy) return;
  o.act = act_none;
  if (o.dir < 0) return;
  if (o.w == InputMoveOnly) {
    o.act = act_move;
    return;
  }
  const int32_t k = o.w;
  // Kinds beyond the player's 1024 ammunition counters have no ammunition;
  // kinds without a weapon row cannot be cast. A magic bolt onto the own
  // cell is free.
  const bool hasAmmo = k < PlayerArraySize && p.w[k] > 0;
  if (hasAmmo || (k == WeaponMagicBolt && o.dir == InPlaceDirection)) {
    o.act = act_shoot;
    return;
  }
  const WeaponRow* weapon = FindWeapon(k);
  if (weapon == nullptr || weapon->mana_cost < 0) return;
  const bool inWand = k == p.wand1 || k == p.wand2 || k == p.wand3 || k == p.wand4 || k == p.wand5;
  if (inWand && p.mana >= weapon->mana_cost) {
    p.mana -= weapon->mana_cost;
    o.act = act_shoot;
  }
}

void Respawn(Game& g, TPlayer& p, TMazeObject& figure) {
  static const std::string back = Cp1251FromUtf8(" снова в строю.");
  figure.x = p.start_point.x;
  figure.y = p.start_point.y;
  g.objects.Moved(figure);
  int32_t level = p.start_point.level;
  const TMazeMaps* map = CurrentMap(g);
  // A script may have pointed the start point at a level that does not
  // exist: the figure then comes back on its own level.
  if (map == nullptr || level < 0 || level >= map->level_count()) level = figure.lv;
  ContinueGame(g, p.index, level);
  LogMessage(g, nullptr, p.name + back);
}

void UpdateSight(Game& g, const std::vector<bool>& active) {
  TMazeMaps* map = CurrentMap(g);
  if (map == nullptr || g.LocalPlayer == nullptr) return;
  for (size_t lv = 0; lv < active.size(); ++lv) {
    if (!active[lv]) continue;
    for (const auto& p : g.Players) {
      if (!p || p->side != g.LocalPlayer->side) continue;
      const TMazeObject* o = g.objects.Get(p->obj);
      if (o == nullptr || o->lv != static_cast<int32_t>(lv)) continue;
      const double radius = SightRadius(*p);
      if (!(radius > 0)) continue;
      // The cells within the radius, clipped to the grid before they become
      // integers: a figure may stand far off the grid (a dead one is parked
      // at -111) and still see onto it with a large radius.
      auto clip = [](double v, int high) {
        return static_cast<int>(std::clamp(v, 1.0, static_cast<double>(high)));
      };
      const int x0 = clip(std::floor(o->x - radius), LevelWidth);
      const int x1 = clip(std::ceil(o->x + radius), LevelWidth);
      const int y0 = clip(std::floor(o->y - radius), LevelHeight);
      const int y1 = clip(std::ceil(o->y + radius), LevelHeight);
      TMazeLevel& level = map->levels[lv];
      for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
          if (radius > Distance(o->x, o->y, x, y)) CellAt(level, x, y) |= CellSeen;
        }
      }
    }
  }
}

// The local figure second to last in its chain: the cave is emptied of
// everything but the way back, and collapses.
void CaveCollapse(Game& g) {
  if (g.LocalPlayer == nullptr) return;
  const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  TMazeLevel* level = CurrentLevel(g);
  if (figure == nullptr || level == nullptr) return;
  const TMazeObject* after = g.objects.Get(figure->next);
  if (after == nullptr || !after->next.IsNone() || level->collapse != 1) return;
  static const std::string rumble = Cp1251FromUtf8(
      "Страшный грохот доносится отовсюду. Пожалуй, пора выбираться наружу.");
  static const std::string destroyed = Cp1251FromUtf8("Пещера уничтожена.");
  LogMessage(g, g.LocalPlayer, rumble);
  g.host->SetCaption(destroyed);
  level->collapse = 0;
  if (TMazeObject* entrance = g.objects.Get(level->creator)) {
    entrance->act = act_destroy;
    entrance->wait = 0;
  }
}

// Keeps the pool's cell census open for one world step (whichever way the
// step ends): the rules ask it before they walk a chain for a cell.
class OpenCensus {
 public:
  explicit OpenCensus(ObjectPool& pool) : pool_(pool) { pool_.OpenCensus(); }
  ~OpenCensus() { pool_.CloseCensus(); }
  OpenCensus(const OpenCensus&) = delete;
  OpenCensus& operator=(const OpenCensus&) = delete;

 private:
  ObjectPool& pool_;
};

}  // namespace

bool MatchOver(Game& g) {
  g.machine.Countdown = Wrap(int64_t{ConnectedPlayer(g) ? g.MatchTicks : g.IdleMatchTicks} - g.TickCount);
  if (g.MatchTicks > 0 && g.machine.Countdown < 1) {
    g.TickCount = 0;
    return true;
  }
  return false;
}

std::string TimeLeftText(int64_t ticks, int32_t speed) {
  static const std::string suffix = Cp1251FromUtf8(" (осталось %d:%d%d)");
  const double seconds = static_cast<double>(ticks) * speed / 1000.0;
  const auto m = static_cast<int64_t>(seconds / 60);
  const auto r = static_cast<int64_t>(std::nearbyint(seconds));  // ties to even
  return Format(suffix.c_str(), static_cast<int>(m), static_cast<int>(r % 60 / 10),
                static_cast<int>(r % 10));
}

std::string TickCaption(Game& g) {
  std::string caption = LevelCaption(g);
  const int64_t n = g.ServerMode ? 0 : g.TickCount;
  const int64_t left = int64_t{g.machine.Countdown} - n;
  if (left > 0) caption += TimeLeftText(left, g.machine.Speed);
  return caption;
}

TickMessage BuildTickMessage(Game& g, uint32_t flags) {
  Reseed(g);
  TickMessage message;
  message.flags = flags;
  message.seed = g.rng.seed;
  for (size_t i = 0; i < g.Players.size() && i < MaxSlots; ++i) {
    if (g.Players[i]) message.inputs[i] = g.Players[i]->input;
  }
  return message;
}

void AcceptInput(int16_t& current, uint16_t word) {
  if (current == -1 || (current & 7) == InputNoDirection) current = static_cast<int16_t>(word);
}

void WorldStep(Game& g, const TickMessage& message) {
  // The interpreter is not re-entrant: while a script's dialog is open the
  // windows hold the timer and the network holds the messages back, so a
  // step never begins inside a run.
  if (ScriptRunning(g)) return;
  g.LastTick = message;
  g.rng.seed = message.seed;
  TMazeMaps* map = CurrentMap(g);
  if (map == nullptr) return;
  const OpenCensus census(g.objects);

  // Inputs.
  for (size_t i = 0; i < g.Players.size() && i < MaxSlots; ++i) {
    TPlayer* p = g.Players[i].get();
    if (p == nullptr) continue;
    if (TMazeObject* o = g.objects.Get(p->obj)) {
      ApplyInput(*p, *o, static_cast<uint16_t>(message.inputs[i]));
    }
  }

  // Levels that hold a player are the only ones that move.
  std::vector<bool> active(static_cast<size_t>(map->level_count()), false);
  for (const auto& p : g.Players) {
    if (!p) continue;
    const TMazeObject* o = g.objects.Get(p->obj);
    if (o != nullptr && o->lv >= 0 && o->lv < map->level_count()) active[o->lv] = true;
  }

  if (g.IsHost && !g.ServerMode && g.LocalPlayer != nullptr) {
    if (const TMazeObject* o = g.objects.Get(g.LocalPlayer->obj); o != nullptr && o->wait == 0) {
      g.machine.ActionStreak = o->act != act_none ? g.machine.ActionStreak + 1 : 0;
    }
  }

  AddTo(g.TickCount, 1);
  if (g.IsHost && !AnyConnection(g)) g.TickCount = 0;

  for (size_t lv = 0; lv < active.size(); ++lv) {
    if (active[lv]) PlanMonsters(g, static_cast<int32_t>(lv));
  }

  for (size_t i = 0; i < g.Players.size(); ++i) {
    TPlayer* p = g.Players[i].get();
    if (p == nullptr) continue;
    TMazeObject* o = g.objects.Get(p->obj);
    if (o == nullptr || o->act != act_destroy || o->wait != 0) continue;
    Respawn(g, *p, *o);
    // The figure comes back to life in this step's pass of its level, even
    // when it returns to a level nobody stood on: otherwise the end of the
    // step would take it for a new death (OnDeath again) and it would be
    // brought back a second time.
    const TMazeObject* back = g.objects.Get(p->obj);
    if (back != nullptr && back->lv >= 0 && back->lv < static_cast<int32_t>(active.size())) {
      active[back->lv] = true;
    }
  }

  for (size_t lv = 0; lv < active.size(); ++lv) {
    if (active[lv]) ObjectPass(g, static_cast<int32_t>(lv));
  }

  for (size_t i = 0; i < g.Players.size(); ++i) {
    TPlayer* p = g.Players[i].get();
    if (p == nullptr) continue;
    if (p->invis > 0) p->invis -= 1;
    TMazeObject* o = g.objects.Get(p->obj);
    if (o != nullptr && o->act == act_destroy && o->x > 0) {
      if (!p->OnDeath.empty()) {
        const std::string text = p->OnDeath;
        RunCommand(g, o, g.objects.Get(p->killer), text);
      }
      // The command may have moved the player's figure on.
      if (TMazeObject* figure = g.objects.Get(p->obj)) {
        figure->x = -111;
        figure->y = -111;
        g.objects.Moved(*figure);
      }
      p->armor = std::max(p->armor, 0);
      p->selected = 0;
      p->oxy = std::max(p->oxy, 0);
    }
    p->input = -1;
    if (i < MaxSlots) g.LastTick.inputs[i] = -1;
    AddTo(p->idle, 1);
  }

  if (g.ServerMode) return;

  UpdateSight(g, active);
  CaveCollapse(g);

  if (g.Players.size() == 1 && g.IsHost && g.LocalPlayer != nullptr) {
    const TMazeObject* o = g.objects.Get(g.LocalPlayer->obj);
    if (o != nullptr && o->act == act_destroy) g.host->StopGameTimer();
  }
  g.host->Repaint();
}

}  // namespace quorvex
