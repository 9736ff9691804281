// Boxes and barrels that a player pushes, obstacles that block, hurt or let
// through, switches that turn circuits of obstacles off and on, one-way gates
// and latent obstacles that appear behind a player.
#include "core/rules/obstacles.h"

#include "core/game/message_log.h"
#include "core/rules/damage.h"
#include "core/rules/rule_support.h"
#include "core/rules/touch.h"
#include "core/world/groups.h"
#include "core/world/player_items.h"

namespace quorvex {

using rules::HasCellFlag;
using rules::LevelOf;
using rules::Name;

namespace {

bool IsOn(const TMazeObject& obstacle) { return obstacle.act != act_switch; }

bool OneWay(const TMazeObject& obstacle) {
  return obstacle.s >= ObstacleOneWayUp && obstacle.s <= ObstacleOneWayLeft;
}

}  // namespace

// Boxes (11) and the light barrel (28) move for anybody; the heavy barrels
// (25, 27) only for a player of strength a0 - a1 >= 2. Every object on the
// cell beyond is asked through table B of Touch, in chain order; the first
// refusal ends the push, but what earlier calls did (an armed mine) stays.
bool Push(Game& g, TMazeObject& mover, TMazeObject& block, int x, int y) {
  if (block.t == GroupPowderBarrel || block.t == GroupIronBarrel) {
    const TPlayer* p = mover.player;
    if (p == nullptr || Strength(*p) < 2) return false;
  }
  const int64_t bx = 2 * static_cast<int64_t>(x) - mover.x;
  const int64_t by = 2 * static_cast<int64_t>(y) - mover.y;
  TMazeLevel* level = LevelOf(g, mover);
  if (level == nullptr || !rules::OnGrid64(bx, by) || HasCellFlag(level, bx, by, CellWall)) {
    return false;
  }
  const ObjRef head = level->objects;
  // (An empty cell, as the pool's cell census tells, needs no walk.)
  const bool accepted =
      !g.objects.MayStandAt(bx, by, nullptr) ||
      rules::WalkChain(g, head, rules::WalkBudget(g), [&](TMazeObject& p) {
        if (p.x != bx || p.y != by || p.act == act_hide) return true;
        return Touch(g, block, p, static_cast<int>(bx), static_cast<int>(by));
      });
  if (!accepted) return false;

  block.x = static_cast<int32_t>(bx);
  block.y = static_cast<int32_t>(by);
  g.objects.Moved(block);
  // The level is looked up again: nothing in table B adds levels, but the
  // pointer is not worth trusting across rule calls.
  level = LevelOf(g, mover);
  const bool water = HasCellFlag(level, bx, by, CellWater);
  if (water) CellAt(*level, block.x, block.y) &= ~CellWater;
  if (block.t == GroupBox) {
    // A box sinks and fills the water: the cell becomes dry ground.
    if (water) {
      rules::Take(block);
    } else {
      block.act = act_boxpush;
    }
  } else {
    // A barrel fills the water and stays on the cell.
    block.act = act_barrelpush;
  }
  return true;
}

bool ObstacleRule(Game& g, TMazeObject& mover, TMazeObject& obstacle, int x, int y, bool redFog) {
  bool result = true;
  const bool on = IsOn(obstacle);
  // A net holds only over water.
  if (on && (obstacle.s != ObstacleNet || HasCellFlag(LevelOf(g, mover), x, y, CellWater))) {
    result = false;
  }
  if (redFog && on && obstacle.s == ObstacleRedFog) {
    result = true;
    static const std::string fog = Cp1251FromUtf8("Красный туман наносит урон.");
    if (mover.player != nullptr) LogMessage(g, mover.player, fog);
    TakeDamage(g, mover, 1, obstacle);
  }
  if (on && OneWay(obstacle) && mover.dir == obstacle.s - ObstacleOneWayUp) result = true;
  if (obstacle.s == ObstacleOpen) result = true;
  return result;
}

bool ThrowSwitch(Game& g, TMazeObject& mover, TMazeObject& lever) {
  // The controlled rectangle is normalised in the switch itself and keeps
  // the normalised corners.
  if (lever.v1 < 1) lever.v1 = 1;
  if (lever.v2 < 1) lever.v2 = 1;
  if (!(lever.v1 <= lever.v3 && lever.v3 <= LevelWidth)) lever.v3 = LevelWidth;
  if (!(lever.v2 <= lever.v4 && lever.v4 <= LevelHeight)) lever.v4 = LevelHeight;
  if (lever.act == act_destroy) return false;

  lever.act ^= act_switch;  // act_none and act_switch alternate
  const bool off = lever.act == act_switch;
  // A switch that is on does not run down.
  lever.wait = off ? lever.v0 : -1;

  if (TMazeLevel* level = LevelOf(g, mover)) {
    rules::WalkChain(g, level->objects, rules::WalkBudget(g), [&](TMazeObject& q) {
      if (q.x >= lever.v1 && q.x <= lever.v3 && q.y >= lever.v2 && q.y <= lever.v4 &&
          q.t == GroupObstacle && q.s == lever.s && q.v5 == lever.v5 && q.act != act_destroy &&
          q.act != act_hide) {
        q.act = act_switch;
        // Thrown back: no time left, so the tick switches them on at its next pass.
        q.wait = off ? lever.wait : 0;
      }
      return true;
    });
  }

  static const std::string switchedOff = Cp1251FromUtf8("Препятствия \"%s\" отключены.");
  static const std::string switchedOn = Cp1251FromUtf8("Препятствия \"%s\" включены.");
  LogMessage(g, nullptr, Format((off ? switchedOff : switchedOn).c_str(),
                                Name(g, GroupObstacle, lever.s).c_str()));
  return false;
}

bool CanLeave(Game& g, TMazeObject& mover, TMazeObject& other, int dir) {
  if (!CanBeHeldBack(mover)) return true;
  if (other.t == GroupObstacle && OneWay(other) && IsOn(other) &&
      dir != other.s - ObstacleOneWayUp) {
    static const std::string oneWay = Cp1251FromUtf8("Нельзя выйти в этом направлении.");
    if (mover.player != nullptr) LogMessage(g, mover.player, oneWay);
    return false;
  }
  if (other.t == GroupLatentObstacle) {
    // A latent obstacle counts the departures from its cell and turns on at
    // the one that takes v0 below 0.
    rules::AddTo(other.v0, -1);
    if (other.v0 == -1) {
      other.t = GroupObstacle;
      static const std::string appears =
          Cp1251FromUtf8("ВНЕЗАПНО появляется %s там, где вы были.");
      if (mover.player != nullptr) {
        LogMessage(g, mover.player,
                   Format(appears.c_str(), Name(g, GroupObstacle, other.s).c_str()));
      }
      TMazeLevel* level = LevelOf(g, mover);
      if (level != nullptr && OnGrid(other.x, other.y)) {
        if (other.v1 == 1) CellAt(*level, other.x, other.y) |= CellWall;
        if (other.v2 == 1) CellAt(*level, other.x, other.y) |= CellWater;
      }
    }
  }
  return true;
}

}  // namespace quorvex
