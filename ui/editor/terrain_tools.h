// The terrain tools: which cells a point, line, rectangle or flood fill
// covers, and what painting one of the cell flags does to a cell.
#pragma once

#include <QPoint>

#include <array>
#include <cstdint>
#include <vector>

#include "ui/editor/campaign_data.h"

namespace quorvex::editor {

enum class Terrain {
  Wall,   // sets the wall (and takes water away)
  Water,  // sets water (and takes the wall away)
  Dark,
  Mist,
  Seen,   // visible from the start
  Floor,  // takes wall and water away
};

// The cell after painting terrain on it; erase takes the flag away instead
// (erasing floor is a no-op).
uint8_t Painted(uint8_t cell, Terrain terrain, bool erase);

// The cells of a straight line from a to b, both ends included, each step to
// a neighbour (diagonals included); cells off the level are left out.
std::vector<QPoint> LineCells(QPoint a, QPoint b);

// The cells of the rectangle with corners a and b, inside included, clipped
// to the level.
std::vector<QPoint> RectCells(QPoint a, QPoint b);

// The cells reached from start through its four neighbours over cells whose
// flags equal those of start. Empty when start is off the level.
std::vector<QPoint> FloodCells(const std::array<uint8_t, CellCount>& cells, QPoint start);

// cells with terrain painted (or erased) on every point.
std::array<uint8_t, CellCount> PaintCells(std::array<uint8_t, CellCount> cells, const std::vector<QPoint>& points,
                                          Terrain terrain, bool erase);

}  // namespace quorvex::editor
