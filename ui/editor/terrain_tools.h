// The terrain tools: which cells a point, line, rectangle (filled or its
// outline) or flood fill covers, and what painting one of the cell flags
// does to a cell. And the object shapes: a stamp made of objects and where a
// drag of it lays copies.
#pragma once

#include <QPoint>
#include <QSize>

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

// The border of that rectangle: its first and last rows and columns.
std::vector<QPoint> OutlineCells(QPoint a, QPoint b);

// The cells reached from start through its four neighbours over cells whose
// flags equal those of start. Empty when start is off the level.
std::vector<QPoint> FloodCells(const std::array<uint8_t, CellCount>& cells, QPoint start);

// cells with terrain painted (or erased) on every point.
std::array<uint8_t, CellCount> PaintCells(std::array<uint8_t, CellCount> cells, const std::vector<QPoint>& points,
                                          Terrain terrain, bool erase);

// A stamp: objects with positions made relative to the top left corner of
// the box around them, (1, 1) for the corner (so that a copy laid at a cell
// is the stamp shifted by that cell less one).
std::vector<EdObject> MakeStamp(std::vector<EdObject> objects);
// The box a stamp covers, in cells (0 x 0 when it is empty).
QSize StampSize(const std::vector<EdObject>& stamp);

// Where a brush of `size` cells lays copies along a drag through `path`:
// at its first cell, then at each cell that lies a whole stamp away from
// the copy before (its width across or its height up or down), so that the
// copies touch without overlapping.
std::vector<QPoint> StampSpots(const std::vector<QPoint>& path, QSize size);

// Copies of the stamp with its corner at each spot, in the order of the
// spots; objects that would land off the level are left out.
std::vector<EdObject> StampedObjects(const std::vector<EdObject>& stamp, const std::vector<QPoint>& spots);

}  // namespace quorvex::editor
