#include "core/rules/path_field.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/game/game.h"
#include "core/rules/rule_support.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/tables.h"

namespace quorvex {
namespace {

constexpr int CellX(int index) { return index / LevelHeight + 1; }
constexpr int CellY(int index) { return index % LevelHeight + 1; }

// Squared cell distance above 1: neither the same cell nor an orthogonal
// neighbour. Coordinates may be anything a script wrote, so no squares.
bool FartherThanNeighbour(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  const int64_t dx = std::llabs(ax - bx);
  const int64_t dy = std::llabs(ay - by);
  return dx > 1 || dy > 1 || (dx == 1 && dy == 1);
}

bool SwimsOnly(const TMazeObject& o) {
  const MonsterRow* row = FindMonster(o.s);
  return row != nullptr && MovesInWater(*row);
}

// Groups a monster may share a cell with (they do not close the walking grids).
bool LetsMonstersThrough(int32_t t) {
  switch (t) {
    case GroupFigure: case GroupMonster: case GroupShot: case GroupMine: case GroupLatentObstacle:
    case GroupReadyMarker: case GroupBlast:
      return true;
    default: return false;
  }
}

// Groups that stop a shot.
bool StopsShots(int32_t t) {
  switch (t) {
    case GroupCave: case GroupCheckpoint: case GroupBox: case GroupSwitch: case GroupDoor:
    case GroupMapGoal: case GroupPowderBarrel: case GroupIronBarrel: case GroupWoodenBarrel:
      return true;
    default: return false;
  }
}

// A walking grid's cell under object b. `netOpens` says whether a net
// opens it (always in the water grid, only on dry cells in the land grid).
// Returns false when the cell was not open before b: a monster there roams.
bool CloseUnder(uint8_t& cell, const TMazeObject& b, bool netOpens) {
  if (cell != GridOpen) return false;
  if (!LetsMonstersThrough(b.t)) cell = GridClosed;
  if (b.t == GroupObstacle) {
    if (b.s == ObstacleNet && netOpens) cell = GridOpen;
    if (b.act == act_switch || b.s == ObstacleOpen) cell = GridOpen;
    if (b.s >= GridOneWayFirst && b.s <= GridOneWayLast && b.act != act_switch) {
      cell = static_cast<uint8_t>(b.s);
    }
  }
  return true;
}

// Stretches of flight: a projectile closes the cells it is about to cross, so
// that no monster steps into its way.
void CloseLineOfFlight(MonsterGrids& grids, const TMazeObject& p) {
  const int64_t n = p.s == WeaponFlame ? int64_t{p.v2} + 3 : 8;
  int64_t x = p.x, y = p.y;
  // Every step moves one cell and the walk stops off the grid, so it ends
  // within a row's length whatever n is.
  for (int64_t i = 0; i < n; ++i) {
    switch (p.dir) {
      case DirUp: --y; break;
      case DirRight: ++x; break;
      case DirDown: ++y; break;
      default: --x; break;
    }
    if (!rules::OnGrid64(x, y)) return;
    const int c = CellIndex(static_cast<int>(x), static_cast<int>(y));
    if (grids.land[c] == GridClosed && grids.water[c] == GridClosed) return;
    grids.land[c] = GridClosed;
    grids.water[c] = GridClosed;
  }
}

// The flood runs on a copy of the grid framed by a border of cells that are
// neither open nor one-way, so that it never enters them: a neighbour is then
// one addition away, with no test for the edge of the level and no division
// to find a cell's column (this halves the flood's time). Column-major like
// the level, with the frame's column 0 and row 0 in front.
constexpr int FramedHeight = LevelHeight + 2;
constexpr int FramedWidth = LevelWidth + 2;
constexpr uint8_t FrameCell = 0xFF;
using FramedGrid = std::array<uint8_t, FramedWidth * FramedHeight>;

constexpr int Framed(int x, int y) { return x * FramedHeight + y; }

FramedGrid Frame(const CellGrid& grid) {
  FramedGrid w;
  w.fill(FrameCell);
  for (int x = 1; x <= LevelWidth; ++x) {
    std::copy_n(grid.begin() + CellIndex(x, 1), LevelHeight, w.begin() + Framed(x, 1));
  }
  return w;
}

void Unframe(const FramedGrid& w, CellGrid& grid) {
  for (int x = 1; x <= LevelWidth; ++x) {
    std::copy_n(w.begin() + Framed(x, 1), LevelHeight, grid.begin() + CellIndex(x, 1));
  }
}

// The flood's queue of framed cell indices. Within one figure's flood a cell
// is appended at most once (a cell is appended when it turns from open to
// reached, or, for a one-way cell, from its one feeding neighbour, which is
// itself expanded once), so a grid's worth of room is enough.
struct FloodQueue {
  std::array<uint16_t, CellCount + 1> cells;  // one more: PushIf writes before it decides
  int head = 0;
  int tail = 0;

  void Push(int c) {
    if (tail < CellCount) cells[tail++] = static_cast<uint16_t>(c);
  }
  // Push(c) when `push`, without a branch: whether a neighbour is taken
  // follows the random order of the checks, which no branch predictor
  // guesses, and the flood spends most of its time here.
  void PushIf(int c, bool push) {
    cells[tail] = static_cast<uint16_t>(c);
    tail += static_cast<int>(push & (tail < CellCount));
  }
};

// The neighbour checks of one expanded cell, in the four orders Random(4)
// picks from. Each entry: the neighbour's offset in the framed grid and the
// direction in which a monster on it steps into the expanded cell.
struct NeighbourCheck {
  int offset, dir;
};
constexpr NeighbourCheck Above{-1, DirDown};
constexpr NeighbourCheck Below{1, DirUp};
constexpr NeighbourCheck RightOf{FramedHeight, DirLeft};
constexpr NeighbourCheck LeftOf{-FramedHeight, DirRight};
constexpr std::array<std::array<NeighbourCheck, 4>, 4> CheckOrders{{
    {Above, Below, RightOf, LeftOf},
    {RightOf, LeftOf, Above, Below},
    {LeftOf, RightOf, Below, Above},
    {Below, Above, LeftOf, RightOf},
}};

// The flood reaches the neighbour on the other side of `check` from cell c.
// (An open cell is marked and queued; a one-way cell whose way out leads
// here is queued as it is.)
void Reach(FramedGrid& w, FloodQueue& queue, int c, const NeighbourCheck& check) {
  const int n = c + check.offset;
  const uint8_t was = w[n];
  const bool open = was == GridOpen;
  w[n] = open ? static_cast<uint8_t>(GridReached + check.dir) : was;
  queue.PushIf(n, open | (was == GridOneWayFirst + check.dir));
}

void ExpandCell(Game& g, FramedGrid& w, FloodQueue& queue, int c) {
  const uint8_t a = w[c];
  const uint32_t d = Random(g, 4);
  // A reached cell leads on to all four neighbours; a one-way cell only to
  // the one its way out leads to, and it counts as reached from then on.
  if (a >= GridReached) {
    for (const NeighbourCheck& check : CheckOrders[d]) Reach(w, queue, c, check);
  } else if (a >= GridOneWayFirst && a <= GridOneWayLast) {
    for (const NeighbourCheck& check : CheckOrders[d]) {
      if (a == GridOneWayFirst + check.dir) Reach(w, queue, c, check);
    }
    w[c] = static_cast<uint8_t>(a + (GridReached - GridOneWayFirst));
  }
}

// Opens the four grids by the level's cells, walls and water (darkness
// aside); true when some cell is dark. The pointers promise that the grids
// and the cells do not overlap: the loop then has no branch and no reload,
// and the compiler does many cells at once.
bool OpenCells(const uint32_t* __restrict cells, uint8_t* __restrict fire,
               uint8_t* __restrict land, uint8_t* __restrict water, uint8_t* __restrict free) {
  uint32_t any = 0;
  for (int c = 0; c < CellCount; ++c) {
    const uint32_t cell = cells[c];
    const uint8_t open = IsSubset(CellWall, cell) ? GridClosed : GridOpen;
    const bool wet = IsSubset(CellWater, cell);
    fire[c] = open;
    land[c] = wet ? GridClosed : open;
    water[c] = wet ? open : GridClosed;
    free[c] = 1;
    any |= cell;
  }
  return IsSubset(CellDark, any);
}

}  // namespace

LevelFigures FiguresOn(Game& g, int32_t level) {
  LevelFigures out;
  for (const auto& p : g.Players) {
    if (!p || out.count == MaxSlots) continue;
    TMazeObject* o = g.objects.Get(p->obj);
    if (o != nullptr && o->lv == level) {
      out.player[out.count] = p.get();
      out.figure[out.count] = o;
      ++out.count;
    }
  }
  return out;
}

void BuildPathField(Game& g, MonsterGrids& grids, CellGrid& grid, const LevelFigures& figures) {
  FramedGrid w = Frame(grid);
  for (int i = 0; i < figures.count; ++i) {
    const TMazeObject& f = *figures.figure[i];
    if (!OnGrid(f.x, f.y)) continue;
    const int c = CellIndex(f.x, f.y);
    grids.land[c] = GridClosed;
    grids.fire[c] = 1;
    w[Framed(f.x, f.y)] = GridReached;
  }
  FloodQueue queue;
  for (int i = 0; i < figures.count; ++i) {
    const TMazeObject& f = *figures.figure[i];
    if (figures.player[i]->invis != 0 || f.act == act_destroy || !OnGrid(f.x, f.y)) continue;
    // The previous figure's flood has run dry: its queue starts afresh.
    queue.head = queue.tail = 0;
    queue.Push(Framed(f.x, f.y));
    while (queue.head < queue.tail) ExpandCell(g, w, queue, queue.cells[queue.head++]);
  }
  Unframe(w, grid);
}

void BuildMonsterGrids(Game& g, int32_t level, const LevelFigures& figures, MonsterGrids& grids) {
  TMazeLevel& lv = CurrentMap(g)->levels[static_cast<size_t>(level)];

  // Cells; darkness is laid over them afterwards.
  const bool dark = OpenCells(lv.cells.data(), grids.fire.data(), grids.land.data(),
                              grids.water.data(), grids.free.data());
  // A dark cell stays closed until every figure on the level is on it or
  // beside it.
  for (int c = 0; dark && c < CellCount; ++c) {
    if (!IsSubset(CellDark, lv.cells[c])) continue;
    for (int i = 0; i < figures.count; ++i) {
      const TMazeObject& f = *figures.figure[i];
      if (FartherThanNeighbour(f.x, f.y, CellX(c), CellY(c))) {
        grids.fire[c] = grids.land[c] = grids.water[c] = GridClosed;
      }
    }
  }

  // The three sweeps over the level's objects below change nothing but
  // `roam`, so they all see the same chain: it is walked once, and the
  // sweeps after the first go through the objects kept in chain order,
  // which saves following the links through the pool twice more.
  std::vector<TMazeObject*>& chain = grids.chain;
  chain.clear();
  chain.reserve(g.objects.LiveCount());
  ForEachInChain(g.objects, lv.objects, [&](TMazeObject& p) {
    chain.push_back(&p);
    if (p.t == GroupShot && p.s != WeaponMagicBolt && p.act == act_move) {
      CloseLineOfFlight(grids, p);
    }
  });

  // The cells of the monsters met, for the last sweep (which would find them
  // again in the same order: this sweep changes nothing it reads).
  std::vector<uint16_t>& monsterCells = grids.monsterCells;
  monsterCells.clear();
  for (TMazeObject* o : chain) {
    TMazeObject& b = *o;
    if (b.act == act_hide) continue;
    b.roam = 0;
    if (!OnGrid(b.x, b.y)) continue;
    const int c = CellIndex(b.x, b.y);
    const bool monster = b.t == GroupMonster;
    if (monster) monsterCells.push_back(static_cast<uint16_t>(c));
    const bool swims = monster && SwimsOnly(b);
    if (!CloseUnder(grids.land[c], b, !IsSubset(CellWater, lv.cells[c])) && monster && !swims) {
      b.roam = 1;
    }
    if (!CloseUnder(grids.water[c], b, true) && monster && swims) b.roam = 1;
    uint8_t& fire = grids.fire[c];
    if (fire == 1) {
      if (StopsShots(b.t) || (b.t == GroupObstacle && b.s == ObstacleForceField)) fire = 0;
      if (b.t == GroupObstacle && b.act == act_switch) fire = 1;
    }
  }

  // Monsters stand in their own way: their cells are open to each other's
  // path field, and mark where no lair may spawn.
  for (const int c : monsterCells) {
    if (grids.land[c] == GridClosed) grids.land[c] = GridOpen;
    if (grids.water[c] == GridClosed) grids.water[c] = GridOpen;
    grids.free[c] = 0;
  }

  BuildPathField(g, grids, grids.land, figures);
  BuildPathField(g, grids, grids.water, figures);
}

}  // namespace quorvex
