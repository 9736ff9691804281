// The terrain tools' cells and the editor's picture of a level.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "core/render/level_view.h"
#include "core/world/cells.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/terrain_tools.h"

namespace quorvex::editor::test {
namespace {

std::vector<QPoint> Sorted(std::vector<QPoint> cells) {
  std::sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
  return cells;
}

TEST(TerrainTools, LinesAndRectanglesCoverTheirCellsClippedToTheLevel) {
  struct Case {
    const char* what;
    std::vector<QPoint> got, expected;
  };
  const std::vector<Case> cases = {
      {"row", LineCells({2, 3}, {5, 3}), {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"diagonal backwards", LineCells({4, 4}, {2, 2}), {{4, 4}, {3, 3}, {2, 2}}},
      {"steep", LineCells({1, 1}, {2, 4}), {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {"one cell", LineCells({7, 7}, {7, 7}), {{7, 7}}},
      {"off the level", LineCells({-1, 1}, {2, 1}), {{1, 1}, {2, 1}}},
      {"rectangle", Sorted(RectCells({3, 2}, {2, 3})), {{2, 2}, {2, 3}, {3, 2}, {3, 3}}},
      {"rectangle clipped", Sorted(RectCells({38, 22}, {45, 40})), {{38, 22}, {38, 23}, {39, 22}, {39, 23}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(TerrainTools, FloodFillStaysInsideCellsLikeTheFirst) {
  const EdLevel walled = NewLevel();  // a wall around seen floor
  EdLevel split = walled;
  // A wall column at x = 10 with a diagonal gap: floor touches only corner to corner.
  for (int y = 1; y <= LevelHeight; ++y) CellOf(split, 10, y) = CellSeen | CellWall;
  CellOf(split, 10, 5) = CellSeen;
  CellOf(split, 11, 5) = CellSeen | CellWall;
  CellOf(split, 11, 6) = CellSeen;
  struct Case {
    const char* what;
    const EdLevel& level;
    QPoint start;
    size_t cells;
  };
  const std::vector<Case> cases = {
      {"the inside of the wall", walled, {5, 5}, 37 * 21},
      {"the wall ring", walled, {1, 1}, 2 * 39 + 2 * 21},
      {"the left half and its gap", split, {5, 5}, 8 * 21 + 1},
      {"the right half: a corner is no way through", split, {20, 5}, 28 * 21 - 1},
      {"off the level", walled, {0, 5}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<QPoint> cells = FloodCells(c.level.cells, c.start);
    EXPECT_EQ(cells.size(), c.cells) << c.what;
    for (const QPoint p : cells) {
      EXPECT_EQ(CellOf(c.level, p.x(), p.y()), CellOf(c.level, c.start.x(), c.start.y())) << c.what;
    }
  }
}

TEST(TerrainTools, PaintingSetsAndErasesFlags) {
  struct Case {
    uint8_t cell;
    Terrain terrain;
    bool erase;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {CellSeen | CellWater, Terrain::Wall, false, CellSeen | CellWall},
      {CellSeen | CellWall, Terrain::Water, false, CellSeen | CellWater},
      {CellSeen | CellWall | CellDark, Terrain::Floor, false, CellSeen | CellDark},
      {CellSeen | CellWall, Terrain::Floor, true, CellSeen | CellWall},
      {CellSeen | CellMist, Terrain::Mist, true, CellSeen},
      {0, Terrain::Seen, false, CellSeen},
      {CellSeen, Terrain::Dark, false, CellSeen | CellDark},
      {CellSeen | CellDark, Terrain::Dark, true, CellSeen},
      {CellSeen | CellWall, Terrain::Wall, true, CellSeen},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Painted(c.cell, c.terrain, c.erase), c.expected)
        << int(c.cell) << " terrain " << static_cast<int>(c.terrain) << (c.erase ? " erased" : "");
  }
}

// The editor shows what a player would not: no fog, every object, the marks.
TEST(LevelPicture, ShowsEveryCellAndEveryObjectWithTheirMarks) {
  App();
  LevelPicture picture(ShippedCatalogue());
  EdLevel level = NewLevel();
  const EdLevel plain = level;
  CellOf(level, 3, 3) = 0;                       // not seen: hatched, not fogged
  CellOf(level, 5, 3) = CellSeen | CellDark;     // shaded
  CellOf(level, 7, 3) = CellSeen | CellMist;     // mist, with gold in it
  level.objects.push_back(EdObject{7, 0, 7, 3, {5, 0, 0, 0, 0, 0}, ""});
  level.objects.push_back(EdObject{15, 0, 9, 3, {}, ""});                  // a latent obstacle
  level.objects.push_back(EdObject{99, 0, 11, 3, {}, ""});                 // unknown: a red cross
  const QImage shown = picture.Draw(level).copy();
  const QImage empty = picture.Draw(plain).copy();
  auto cell = [](const QImage& image, int x, int y) { return image.copy((x - 1) * CellSize, (y - 1) * CellSize, CellSize, CellSize); };
  // The game's own drawing where nothing is marked: floor and walls as it draws them.
  EXPECT_EQ(cell(shown, 13, 3), cell(empty, 13, 3));
  EXPECT_EQ(cell(shown, 1, 1), cell(empty, 1, 1));
  // The unseen cell keeps floor pixels between its hatch lines; fog would cover it all.
  const QImage unseen = cell(shown, 3, 3);
  const QRgb floor = cell(empty, 3, 3).pixel(12, 12);
  int floorPixels = 0;
  for (int y = 0; y < CellSize; ++y) {
    for (int x = 0; x < CellSize; ++x) floorPixels += unseen.pixel(x, y) == floor ? 1 : 0;
  }
  EXPECT_GT(floorPixels, CellSize * CellSize / 3);
  EXPECT_LT(floorPixels, CellSize * CellSize);
  EXPECT_LT(qGray(cell(shown, 5, 3).pixel(12, 12)), qGray(floor));  // dark is shaded
  for (const QPoint p : {QPoint(7, 3), QPoint(9, 3), QPoint(11, 3)}) {
    EXPECT_NE(cell(shown, p.x(), p.y()), cell(empty, p.x(), p.y())) << p.x() << "," << p.y();
  }
  EXPECT_EQ(cell(shown, 11, 3).pixel(12, 12), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace quorvex::editor::test
