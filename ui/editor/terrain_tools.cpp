/*
 * Turns mouse gestures on the level grid into cell lists and applies paint or object stamps to
 * them. The line, rectangle, outline and flood functions only choose cells; PaintCells then runs
 * Painted on the chosen ones and returns a new grid. For objects, MakeStamp must come first,
 * because StampSize and StampedObjects rely on positions counted from (1, 1). Nothing is kept
 * between calls, so the caller stores the results.
 */
#include "ui/editor/terrain_tools.h"

#include <algorithm>
#include <cstdlib>

#include "core/world/cells.h"

namespace quorvex::editor {
namespace {

int Index(int x, int y) { return CellIndex(x, y); }

}  // namespace

uint8_t Painted(uint8_t cell, Terrain terrain, bool erase) {
  // Wall and water exclude each other, so setting one clears the other in the same step; erasing
  // clears just the named flag. The other bits of the cell pass through unchanged.
  uint32_t c = cell;
  switch (terrain) {
    case Terrain::Wall:
      c = erase ? c & ~CellWall : (c | CellWall) & ~CellWater;
      break;
    case Terrain::Water:
      c = erase ? c & ~CellWater : (c | CellWater) & ~CellWall;
      break;
    case Terrain::Dark:
      c = erase ? c & ~CellDark : c | CellDark;
      break;
    case Terrain::Mist:
      c = erase ? c & ~CellMist : c | CellMist;
      break;
    case Terrain::Seen:
      c = erase ? c & ~CellSeen : c | CellSeen;
      break;
    case Terrain::Floor:
      if (!erase) c &= ~(CellWall | CellWater);
      break;
  }
  return static_cast<uint8_t>(c);
}

std::vector<QPoint> LineCells(QPoint a, QPoint b) {
  std::vector<QPoint> out;
  const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
  const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  // Bresenham's line with dy kept negative, so that one error term serves all directions. From (1,
  // 1) to (4, 2) err starts at 3 - 1 = 2 and the cells are (1, 1), (2, 1), (3, 2), (4, 2).
  int err = dx + dy;
  int x = a.x(), y = a.y();
  for (;;) {
    if (OnGrid(x, y)) out.emplace_back(x, y);
    if (x == b.x() && y == b.y()) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return out;
}

std::vector<QPoint> RectCells(QPoint a, QPoint b) {
  std::vector<QPoint> out;
  const int x0 = std::max(1, std::min(a.x(), b.x())), x1 = std::min(LevelWidth, std::max(a.x(), b.x()));
  const int y0 = std::max(1, std::min(a.y(), b.y())), y1 = std::min(LevelHeight, std::max(a.y(), b.y()));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) out.emplace_back(x, y);
  }
  return out;
}

std::vector<QPoint> OutlineCells(QPoint a, QPoint b) {
  std::vector<QPoint> out;
  // The edges are taken before clipping: where a side of the rectangle lies off the level, the
  // level's own edge is not drawn in its place.
  const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
  const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
  for (const QPoint p : RectCells(a, b)) {
    if (p.x() == left || p.x() == right || p.y() == top || p.y() == bottom) out.push_back(p);
  }
  return out;
}

std::vector<QPoint> FloodCells(const std::array<uint8_t, CellCount>& cells, QPoint start) {
  std::vector<QPoint> out;
  if (!OnGrid(start.x(), start.y())) return out;
  // The whole flag byte is compared, so a floor cell that is also dark stops a fill begun on plain
  // floor.
  const uint8_t like = cells[Index(start.x(), start.y())];
  std::array<bool, CellCount> seen{};
  std::vector<QPoint> todo{start};
  seen[Index(start.x(), start.y())] = true;
  while (!todo.empty()) {
    const QPoint p = todo.back();
    todo.pop_back();
    out.push_back(p);
    for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
      const QPoint n = p + d;
      if (!OnGrid(n.x(), n.y())) continue;
      const int i = Index(n.x(), n.y());
      if (seen[i] || cells[i] != like) continue;
      // Marked when queued, not when taken out, so a cell with several filled neighbours enters
      // the list once.
      seen[i] = true;
      todo.push_back(n);
    }
  }
  return out;
}

std::array<uint8_t, CellCount> PaintCells(std::array<uint8_t, CellCount> cells, const std::vector<QPoint>& points,
                                          Terrain terrain, bool erase) {
  for (const QPoint p : points) {
    if (!OnGrid(p.x(), p.y())) continue;
    uint8_t& cell = cells[Index(p.x(), p.y())];
    cell = Painted(cell, terrain, erase);
  }
  return cells;
}

std::vector<EdObject> MakeStamp(std::vector<EdObject> objects) {
  if (objects.empty()) return objects;
  int left = objects.front().x, top = objects.front().y;
  for (const EdObject& o : objects) {
    left = std::min(left, o.x);
    top = std::min(top, o.y);
  }
  for (EdObject& o : objects) {
    // With the leftmost object at x = 5, left - 1 is 4 and that object moves to x = 1.
    o.x -= left - 1;
    o.y -= top - 1;
  }
  return objects;
}

QSize StampSize(const std::vector<EdObject>& stamp) {
  int width = 0, height = 0;
  for (const EdObject& o : stamp) {
    width = std::max(width, o.x);
    height = std::max(height, o.y);
  }
  return QSize(width, height);
}

std::vector<QPoint> StampSpots(const std::vector<QPoint>& path, QSize size) {
  std::vector<QPoint> out;
  for (const QPoint p : path) {
    if (!out.empty()) {
      const QPoint last = out.back();
      // A cell is skipped while it is too near the last copy in both directions. A 3 x 2 stamp
      // dragged along x = 1, 2, 3, 4 is laid at 1 and 4.
      if (std::abs(p.x() - last.x()) < size.width() && std::abs(p.y() - last.y()) < size.height()) continue;
    }
    out.push_back(p);
  }
  return out;
}

std::vector<EdObject> StampedObjects(const std::vector<EdObject>& stamp, const std::vector<QPoint>& spots) {
  std::vector<EdObject> out;
  for (const QPoint spot : spots) {
    for (EdObject o : stamp) {
      o.x += spot.x() - 1;
      o.y += spot.y() - 1;
      if (OnGrid(o.x, o.y)) out.push_back(std::move(o));
    }
  }
  return out;
}

}  // namespace quorvex::editor
