// Shapes and stamps: the frame tool paints a rectangle's border where the
// rectangle tool fills it, the object tool lays a line of objects along a
// drag, the stamp tool lays copies of the selected objects; each is one undo
// step. And the pick: a click on the level names a target for the inspector.
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <set>

#include "core/render/level_view.h"
#include "core/world/cells.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/field_meanings.h"
#include "ui/editor/object_fields_panel.h"
#include "ui/editor/object_palette.h"
#include "ui/editor/terrain_tools.h"

namespace quorvex::editor::test {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells AsSet(const std::vector<QPoint>& points) {
  Cells out;
  for (const QPoint p : points) out.insert({p.x(), p.y()});
  return out;
}

const EdLevel& Shown(Editor& e) { return *e.canvas().CurrentLevel(); }

Cells WallsInside(Editor& e) {
  Cells out;
  for (int x = 2; x < LevelWidth; ++x) {
    for (int y = 2; y < LevelHeight; ++y) {
      if (IsSubset(CellWall, CellOf(Shown(e), x, y))) out.insert({x, y});
    }
  }
  return out;
}

// Objects of the shown level as "t.s@x,y", in file order.
std::vector<std::string> Objects(Editor& e) {
  std::vector<std::string> out;
  for (const EdObject& o : Shown(e).objects) {
    out.push_back(std::to_string(o.t) + "." + std::to_string(o.s) + "@" + std::to_string(o.x) + "," +
                  std::to_string(o.y));
  }
  return out;
}

void ChooseInPalette(Editor& e, int t, int s) {
  QListWidget* list = e.window.palette().list();
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (!ObjectPalette::IsHeading(item) && item->data(Qt::UserRole).toInt() == t &&
        item->data(Qt::UserRole + 1).toInt() == s) {
      list->setCurrentItem(item);
      return;
    }
  }
  ADD_FAILURE() << "no " << t << "." << s << " in the palette";
}

TEST(ShapeCells, OutlineIsTheBorderOfTheRectangle) {
  struct Case {
    QPoint a, b;
    Cells want;
  };
  const Case cases[] = {
      {{2, 2}, {4, 4}, {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},
      {{4, 4}, {2, 2}, {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},  // corners either way
      {{3, 5}, {6, 5}, {{3, 5}, {4, 5}, {5, 5}, {6, 5}}},                                  // one row
      {{7, 7}, {7, 7}, {{7, 7}}},
      {{38, 22}, {45, 30}, {{38, 22}, {39, 22}, {38, 23}}},  // clipped: the level's edge is no border
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsSet(OutlineCells(c.a, c.b)), c.want) << c.a.x() << "," << c.a.y() << " " << c.b.x() << "," << c.b.y();
  }
  // The inside of a 5 x 4 frame is left alone: 14 border cells of 20.
  EXPECT_EQ(OutlineCells({1, 1}, {5, 4}).size(), 14u);
  EXPECT_EQ(RectCells({1, 1}, {5, 4}).size(), 20u);
}

TEST(ShapeCells, StampsLieSideBySideAlongADrag) {
  const std::vector<QPoint> row = {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}, {11, 5}};
  const std::vector<QPoint> diagonal = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  struct Case {
    std::vector<QPoint> path;
    QSize size;
    std::vector<QPoint> want;
  };
  const Case cases[] = {
      {row, {2, 2}, {{5, 5}, {7, 5}, {9, 5}, {11, 5}}},
      {row, {3, 1}, {{5, 5}, {8, 5}, {11, 5}}},
      {row, {1, 1}, row},
      {diagonal, {2, 3}, {{1, 1}, {3, 3}}},  // two across is a whole stamp away
      {{{5, 5}, {6, 5}, {5, 5}}, {2, 2}, {{5, 5}}},
      {{}, {2, 2}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StampSpots(c.path, c.size), c.want) << c.size.width() << "x" << c.size.height();
}

TEST(ShapeCells, AStampKeepsItsShapeAndLosesWhatFallsOffTheLevel) {
  EdObject gold{7, 0, 12, 9, {5, 0, 0, 0, 0, 0}, ""};
  EdObject key{23, 1, 14, 8, {0, 0, 0, 0, 0, 0}, "msg 'k';"};
  const std::vector<EdObject> stamp = MakeStamp({gold, key});
  ASSERT_EQ(stamp.size(), 2u);
  EXPECT_EQ(QPoint(stamp[0].x, stamp[0].y), QPoint(1, 2));
  EXPECT_EQ(QPoint(stamp[1].x, stamp[1].y), QPoint(3, 1));
  EXPECT_EQ(StampSize(stamp), QSize(3, 2));
  const std::vector<EdObject> laid = StampedObjects(stamp, {{2, 2}, {37, 22}, {38, 23}});
  // At (2, 2) both; at (37, 22) both; at (38, 23) the gold falls below the level, the key beyond it.
  ASSERT_EQ(laid.size(), 4u);
  EXPECT_EQ(QPoint(laid[0].x, laid[0].y), QPoint(2, 3));
  EXPECT_EQ(QPoint(laid[1].x, laid[1].y), QPoint(4, 2));
  EXPECT_EQ(QPoint(laid[2].x, laid[2].y), QPoint(37, 23));
  EXPECT_EQ(QPoint(laid[3].x, laid[3].y), QPoint(39, 22));
  EXPECT_EQ(laid[1].cmd, "msg 'k';");
  EXPECT_EQ(laid[0].v, gold.v);
  EXPECT_TRUE(StampedObjects({}, {{3, 3}}).empty());
}

// Through the keys and the mouse: B draws a frame, R a filled rectangle,
// each undone in one step.
TEST(Shapes, FrameAndRectangleThroughKeysAndDrags) {
  Editor e;
  QTest::keyClick(&e.canvas(), Qt::Key_B);
  EXPECT_EQ(e.canvas().tool(), Tool::Frame);
  e.Drag({3, 3}, {7, 6});
  EXPECT_EQ(WallsInside(e), AsSet(OutlineCells({3, 3}, {7, 6})));
  EXPECT_EQ(WallsInside(e).size(), 14u);
  EXPECT_EQ(WallsInside(e).count({5, 4}), 0u);

  QTest::keyClick(&e.canvas(), Qt::Key_R);
  EXPECT_EQ(e.canvas().tool(), Tool::Rect);
  e.Drag({10, 10}, {12, 11});
  EXPECT_EQ(WallsInside(e).size(), 14u + 6u);

  // The right button erases along the frame only.
  QTest::keyClick(&e.canvas(), Qt::Key_B);
  e.Drag({10, 10}, {12, 11}, Qt::RightButton);
  EXPECT_EQ(WallsInside(e).size(), 14u) << "a 3 x 2 frame is the whole 3 x 2 rectangle";

  QUndoStack& undo = e.window.document().undoStack();
  EXPECT_EQ(undo.count(), 3);
  undo.undo();
  undo.undo();
  EXPECT_EQ(WallsInside(e).size(), 14u);
  undo.undo();
  EXPECT_TRUE(WallsInside(e).empty());
}

// The object tool: a click places one object, a drag a line of them; the
// objects start with the values a new object of their group has.
TEST(Shapes, TheObjectToolLaysALineAlongADrag) {
  Editor e;
  ChooseInPalette(e, 7, 0);
  EXPECT_EQ(e.canvas().tool(), Tool::Place);
  e.Click({4, 4});
  EXPECT_EQ(Objects(e), std::vector<std::string>{"7.0@4,4"});
  e.Drag({6, 8}, {2, 8});
  EXPECT_EQ(Objects(e), (std::vector<std::string>{"7.0@4,4", "7.0@6,8", "7.0@5,8", "7.0@4,8", "7.0@3,8",
                                                  "7.0@2,8"}));
  for (const EdObject& o : Shown(e).objects) EXPECT_EQ(o.v, DefaultFields(7, 0));
  // The line is selected and goes in one undo step.
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{1, 2, 3, 4, 5}));
  e.window.document().undoStack().undo();
  EXPECT_EQ(Objects(e), std::vector<std::string>{"7.0@4,4"});
  // A drag that ends off the level stops at the last cell it crossed.
  ChooseInPalette(e, 23, 1);
  QTest::mousePress(&e.canvas(), Qt::LeftButton, Qt::NoModifier, Editor::Centre({37, 3}));
  e.Hover({39, 3});
  QTest::mouseRelease(&e.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(ViewWidth + 30, Editor::Centre({39, 3}).y()));
  EXPECT_EQ(Objects(e), (std::vector<std::string>{"7.0@4,4", "23.1@37,3", "23.1@38,3", "23.1@39,3"}));
}

// The stamp: M with objects selected makes them the stamp; a click lays one
// copy with the stamp's corner at the cell, a drag copies side by side;
// the stamp stays when the selection changes.
TEST(Shapes, TheStampLaysCopiesOfTheSelection) {
  Editor e;
  ChooseInPalette(e, 7, 0);
  e.Click({3, 3});
  ChooseInPalette(e, 23, 2);
  e.Click({4, 4});
  e.window.inspector().Apply(ObjectInspector::CmdField, QStringLiteral("msg 'key';"));
  ASSERT_EQ(Objects(e), (std::vector<std::string>{"7.0@3,3", "23.2@4,4"}));

  QTest::keyClick(&e.canvas(), Qt::Key_S);
  e.Drag({5, 5}, {3, 3});  // a box over both, dragged up and to the left
  ASSERT_EQ(e.canvas().selection(), (std::vector<int>{0, 1}));
  QTest::keyClick(&e.canvas(), Qt::Key_M);
  EXPECT_EQ(e.canvas().tool(), Tool::Stamp);
  EXPECT_EQ(StampSize(e.canvas().stamp()), QSize(2, 2));

  e.Click({10, 10});
  EXPECT_EQ(Objects(e), (std::vector<std::string>{"7.0@3,3", "23.2@4,4", "7.0@10,10", "23.2@11,11"}));
  EXPECT_EQ(Shown(e).objects[3].cmd, "msg 'key';");
  e.Drag({10, 15}, {15, 15});
  EXPECT_EQ(Objects(e), (std::vector<std::string>{"7.0@3,3", "23.2@4,4", "7.0@10,10", "23.2@11,11", "7.0@10,15",
                                                  "23.2@11,16", "7.0@12,15", "23.2@13,16", "7.0@14,15",
                                                  "23.2@15,16"}));
  // At the level's corner only what fits is laid.
  e.Click({39, 23});
  EXPECT_EQ(Objects(e).back(), "7.0@39,23");
  EXPECT_EQ(Objects(e).size(), 11u);

  QUndoStack& undo = e.window.document().undoStack();
  undo.undo();
  undo.undo();
  EXPECT_EQ(Objects(e).size(), 4u);
  // Without a selection the tool keeps the stamp it had.
  e.canvas().SetSelection({});
  QTest::keyClick(&e.canvas(), Qt::Key_S);
  QTest::keyClick(&e.canvas(), Qt::Key_M);
  EXPECT_EQ(e.canvas().stamp().size(), 2u);
}

// A selection box takes every object inside it, whichever corner the drag
// starts from.
TEST(Shapes, ASelectionBoxDraggedAnyWayTakesItsWholeInside) {
  const std::pair<QPoint, QPoint> drags[] = {
      {{6, 6}, {9, 8}}, {{9, 8}, {6, 6}}, {{9, 6}, {6, 8}}, {{6, 8}, {9, 6}}};
  for (const auto& [from, to] : drags) {
    Editor e;
    ChooseInPalette(e, 7, 0);
    for (const QPoint c : {QPoint(6, 7), QPoint(7, 6), QPoint(9, 7), QPoint(8, 8), QPoint(10, 8)}) e.Click(c);
    e.window.ChooseTool(Tool::Select);
    e.Drag(from, to);
    EXPECT_EQ(e.canvas().selection(), (std::vector<int>{0, 1, 2, 3}))
        << from.x() << "," << from.y() << " to " << to.x() << "," << to.y();
  }
}

// While a pick is asked for, a click on the level names its cell at any
// zoom and changes nothing; the right button gives the pick up.
TEST(Pick, AClickNamesTheCellAndChangesNothing) {
  Editor e;
  e.window.ChooseTool(Tool::Pencil);
  std::vector<std::tuple<int, int, int>> picked;
  QObject::connect(&e.canvas(), &LevelCanvas::CellPicked,
                   [&](int level, int x, int y) { picked.emplace_back(level, x, y); });
  const std::string before = e.window.document().CampaignBytes();
  e.canvas().SetZoom(2.0);
  e.canvas().BeginPick();
  const QPoint at(static_cast<int>((20 - 1 + 0.9) * CellSize * 2), static_cast<int>((7 - 1 + 0.1) * CellSize * 2));
  QTest::mouseClick(&e.canvas(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], std::make_tuple(0, 20, 7));
  EXPECT_EQ(e.window.document().CampaignBytes(), before);
  EXPECT_FALSE(e.canvas().picking());
  // The next click paints again.
  QTest::mouseClick(&e.canvas(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_NE(e.window.document().CampaignBytes(), before);
  EXPECT_EQ(picked.size(), 1u);

  e.canvas().BeginPick();
  QTest::mouseClick(&e.canvas(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_FALSE(e.canvas().picking());
  e.canvas().BeginPick();
  QTest::keyClick(&e.canvas(), Qt::Key_Escape);
  EXPECT_FALSE(e.canvas().picking());
  EXPECT_EQ(picked.size(), 1u);
}

// The inspector's pick button and the canvas together: a teleport's target
// cell is set by clicking it.
TEST(Pick, TheInspectorsTargetIsPickedOnTheLevel) {
  Editor e;
  ChooseInPalette(e, 16, 0);
  e.Click({5, 5});
  ASSERT_EQ(e.canvas().selection(), std::vector<int>{0});
  e.window.inspector().Refresh();
  QPushButton* pick = e.window.inspector().pickButton(ObjectInspector::FirstParameter);
  ASSERT_NE(pick, nullptr);
  QTest::mouseClick(pick, Qt::LeftButton);
  EXPECT_TRUE(e.canvas().picking());
  e.Click({30, 12});
  EXPECT_FALSE(e.canvas().picking());
  const EdObject& teleport = Shown(e).objects.at(0);
  EXPECT_EQ(teleport.v[0], 30);
  EXPECT_EQ(teleport.v[1], 12);
  EXPECT_EQ(Objects(e), std::vector<std::string>{"16.0@5,5"});
}

}  // namespace
}  // namespace quorvex::editor::test
