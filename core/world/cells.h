// The cell word: flags in bits 0..7, floor colour (0x00BBGGRR) in bits 8..31.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/world/records.h"

namespace quorvex {

inline constexpr uint32_t CellWall = 1;
inline constexpr uint32_t CellSeen = 2;
inline constexpr uint32_t CellDark = 4;
inline constexpr uint32_t CellMist = 8;
inline constexpr uint32_t CellWater = 16;

// Every cell read from a campaign file is its flag byte OR this: a light
// grey floor.
inline constexpr uint32_t LoadedFloor = 0xC0C0C000u;

// The one flag test: every bit of a is also set in b.
inline constexpr bool IsSubset(uint64_t a, uint64_t b) { return (a | b) == b; }

inline constexpr bool OnGrid(int x, int y) {
  return x >= 1 && x <= LevelWidth && y >= 1 && y <= LevelHeight;
}

// Cells are stored column-major; the caller checks OnGrid first.
inline constexpr int CellIndex(int x, int y) { return (x - 1) * LevelHeight + (y - 1); }

inline uint32_t& CellAt(TMazeLevel& level, int x, int y) {
  return level.cells[CellIndex(x, y)];
}
inline uint32_t CellAt(const TMazeLevel& level, int x, int y) {
  return level.cells[CellIndex(x, y)];
}

// The floor colour of a cell word as 0x00BBGGRR.
inline constexpr uint32_t FloorColour(uint32_t cell) { return cell >> 8; }

// A cell (x, y) as one word, for comparing an object's cell in one step:
// StandsAt(o, CellKey(x, y)) is o.x == x && o.y == y. (x and y lie side by
// side in an object, so the compiler reads both at once; a search along a
// chain asks this of every link.)
inline constexpr uint64_t CellKey(int32_t x, int32_t y) {
  return uint64_t{static_cast<uint32_t>(x)} | uint64_t{static_cast<uint32_t>(y)} << 32;
}
inline bool StandsAt(const TMazeObject& o, uint64_t key) { return CellKey(o.x, o.y) == key; }

// Euclidean distance between cell centres.
inline double Distance(int ax, int ay, int bx, int by) {
  const double dx = static_cast<double>(bx) - ax;
  const double dy = static_cast<double>(by) - ay;
  return std::sqrt(dx * dx + dy * dy);
}
inline double Distance(const TMazeObject& a, const TMazeObject& b) {
  return Distance(a.x, a.y, b.x, b.y);
}

}  // namespace quorvex
