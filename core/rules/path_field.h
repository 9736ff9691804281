// The grids a level's monsters plan on: where they may walk (on land or in
// water), where a shot can pass, where no monster stands, and the path field
// that the flood from the player figures writes into the walking grids.
//
// Everything here is rebuilt by every call and lives in the caller's storage;
// nothing survives a tick except the `roam` flags written into monsters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/world/cells.h"
#include "core/world/records.h"

namespace quorvex {

struct Game;

// One byte per cell, column-major like the level's cells.
using CellGrid = std::array<uint8_t, CellCount>;

// Values of the two walking grids.
inline constexpr uint8_t GridClosed = 0;
inline constexpr uint8_t GridOpen = 1;
// 5..8: a one-way obstacle of that kind, whose only way out is direction
// value - 5 (kind 6 lets monsters through to the right).
inline constexpr uint8_t GridOneWayFirst = 5;
inline constexpr uint8_t GridOneWayLast = 8;
// 10..13: reached by the flood; a monster here steps in direction value - 10.
inline constexpr uint8_t GridReached = 10;

// The player figures standing on one level: for every occupied slot in slot
// order, the slot's figure when its lv is the level, whatever its state.
struct LevelFigures {
  std::array<TPlayer*, MaxSlots> player{};
  std::array<TMazeObject*, MaxSlots> figure{};
  int count = 0;
};

struct MonsterGrids {
  CellGrid land{};   // walking grid of land monsters
  CellGrid water{};  // walking grid of monsters that only swim
  CellGrid fire{};   // 1: a shot passes this cell
  CellGrid free{};   // 1: no monster stands here
  // The level's objects in chain order as the grids saw them (a ring that a
  // script made is followed as far as a chain walk goes); valid until an
  // object is made, freed or relinked.
  std::vector<TMazeObject*> chain;
  std::vector<uint16_t> monsterCells;  // room for building the grids

  static uint8_t& At(CellGrid& grid, int x, int y) { return grid[CellIndex(x, y)]; }
  static uint8_t At(const CellGrid& grid, int x, int y) { return grid[CellIndex(x, y)]; }
};

// The figures of level `level` of the current map.
LevelFigures FiguresOn(Game& g, int32_t level);

// Builds all four grids of level `level` of the current map (cells, lines of
// flight of projectiles, objects, monsters) and floods the land grid, then the
// water grid, from the figures. Draws one Random(4) for every cell the floods
// expand. Writes `roam` of the level's objects (0, or 1 for a monster standing
// on a cell its own grid does not open). The current map and its level
// `level` must exist.
void BuildMonsterGrids(Game& g, int32_t level, const LevelFigures& figures, MonsterGrids& grids);

// Floods `grid` (grids.land or grids.water) from the figures: every cell a
// figure can be reached from gets the direction of a first step towards it.
// The first visible living figure in slot order claims everything it reaches.
// Also closes the figures' cells in the land grid and opens them in the
// line-of-fire grid. Draws one Random(4) per expanded cell.
void BuildPathField(Game& g, MonsterGrids& grids, CellGrid& grid, const LevelFigures& figures);

}  // namespace quorvex
