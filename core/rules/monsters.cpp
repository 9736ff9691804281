#include "core/rules/monsters.h"

#include <cstdlib>

#include "core/game/game.h"
#include "core/rules/path_field.h"
#include "core/rules/rule_support.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/tables.h"
#include "core/world/wrap.h"

namespace quorvex {
namespace {

// Whether a shot from m reaches figure f, which stands in m's row or column:
// the cells from f's own up to the one before m's must all let a shot pass.
// Off the grid nothing passes, so the walk ends within a row's length.
bool ClearLine(const CellGrid& fire, const TMazeObject& f, const TMazeObject& m) {
  int64_t x = f.x, y = f.y;
  while (x != m.x || y != m.y) {
    if (!rules::OnGrid64(x, y) || fire[CellIndex(static_cast<int>(x), static_cast<int>(y))] == 0) {
      return false;
    }
    if (x != m.x) {
      x += x < m.x ? 1 : -1;
    } else {
      y += y < m.y ? 1 : -1;
    }
  }
  return true;
}

bool Beside(const TMazeObject& a, const TMazeObject& b) {
  const int64_t dx = std::llabs(int64_t{a.x} - b.x);
  const int64_t dy = std::llabs(int64_t{a.y} - b.y);
  return dx + dy <= 1;
}

// Shooting: the first figure in slot order that m sees along a clear row or
// column. Invisible and dead figures are shot at too; a figure right beside
// the monster is not (it is caught by walking into it instead). m turns
// towards every figure in line with it until it is set to shoot.
void TryToShoot(const MonsterGrids& grids, const LevelFigures& figures, const MonsterRow& row,
                TMazeObject& m) {
  if (row.weapon < 0) return;
  for (int i = 0; i < figures.count && m.act != act_shoot; ++i) {
    const TMazeObject& f = *figures.figure[i];
    const bool column = f.x == m.x, line = f.y == m.y;
    if (column == line) continue;  // neither in line, or the same cell
    m.dir = m.x > f.x ? DirLeft : m.x < f.x ? DirRight : m.y > f.y ? DirUp : DirDown;
    if (!ClearLine(grids.fire, f, m)) continue;
    m.act = act_shoot;
    m.w = row.weapon;
    const bool outOfAmmunition =
        row.ammunition >= 0 && Wrap(int64_t{row.ammunition} + m.v1) <= m.v5;
    if (outOfAmmunition || Beside(f, m)) m.act = act_none;
  }
}

// Wandering: a step to a random open neighbour, once in 120 tries for a
// monster on open ground and nearly always for one that stands where it does
// not belong (roam).
void Wander(Game& g, const CellGrid& grid, TMazeObject& m) {
  const bool wanders = (Random(g, 120) == 1) != (m.roam != 0);
  if (!wanders) return;
  static constexpr int dx[4] = {0, 1, 0, -1};
  static constexpr int dy[4] = {-1, 0, 1, 0};
  int open[4];
  uint32_t count = 0;
  for (int d = 0; d < 4; ++d) {
    const int64_t x = int64_t{m.x} + dx[d], y = int64_t{m.y} + dy[d];
    if (rules::OnGrid64(x, y) && grid[CellIndex(static_cast<int>(x), static_cast<int>(y))] > 0) {
      open[count++] = d;
    }
  }
  const uint32_t k = Random(g, count);
  if (count > 0) {
    m.act = act_move;
    m.dir = open[k];
  } else if (m.roam != 0) {
    m.wait = 4;
  }
}

// An idle monster's next action. A kind without a row in the monster table
// (a typo in a campaign, a script's monster) has no delay to move by and no
// weapon: it stays where it is, and draws no random number.
void PlanMonster(Game& g, const MonsterGrids& grids, const LevelFigures& figures, TMazeObject& m) {
  const MonsterRow* found = FindMonster(m.s);
  if (found == nullptr) return;
  const MonsterRow& row = *found;
  TryToShoot(grids, figures, row, m);
  if (m.act != act_none) return;
  const CellGrid& grid = MovesInWater(row) ? grids.water : grids.land;
  if (OnGrid(m.x, m.y)) {
    const uint8_t way = grid[CellIndex(m.x, m.y)];
    if (way >= GridReached) {
      m.act = act_move;
      m.dir = way - GridReached;
      return;
    }
  }
  Wander(g, grid, m);
}

}  // namespace

void PlanMonsters(Game& g, int32_t level) {
  TMazeMaps* map = CurrentMap(g);
  if (map == nullptr || level < 0 || level >= map->level_count()) return;
  const LevelFigures figures = FiguresOn(g, level);
  MonsterGrids grids;
  BuildMonsterGrids(g, level, figures, grids);

  // Idle monsters are planned, and turrets and entrances set, in chain order,
  // in one sweep over the chain the grids were built from (planning makes,
  // frees and relinks nothing). A monster's plan reads nothing a turret or an
  // entrance changes, so it is all one whether the turrets are set in the
  // same sweep or after all the monsters.
  for (TMazeObject* object : grids.chain) {
    TMazeObject& o = *object;
    if (o.t == GroupMonster) {
      if (o.act == act_none && o.wait == 0) PlanMonster(g, grids, figures, o);
      continue;
    }
    // Turrets always fire (their own timers pick the ticks); entrances spawn
    // when their cell is free and otherwise postpone their timing by a tick.
    if (o.act == act_destroy) continue;
    if (o.t == GroupTurret) {
      o.act = act_shoot;
      o.wait = 0;
    } else if (o.t == GroupCave) {
      // An entrance off the grid has no cell a monster could block.
      const bool free = !OnGrid(o.x, o.y) || grids.free[CellIndex(o.x, o.y)] == 1;
      if (free) {
        o.act = act_shoot;
      } else {
        o.act = act_none;
        AddTo(o.w, 1);
      }
      o.wait = 0;
    }
  }
}

}  // namespace quorvex
