// The check's look at whether a campaign can be played through: goals, start
// points for every side, doors and their keys (with the walk from the start
// points), passages and teleports and where they land. Every case is a tiny
// campaign built in place; the shipped campaigns must raise no alarm.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <string>
#include <vector>

#include "core/world/cells.h"
#include "core/world/groups.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_data.h"
#include "ui/editor/validation.h"

namespace quorvex::editor::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Fields left out of v are zero, so {20, 10, -1} fills the first three and leaves three zeros. The
// object's command is not set here; a case that needs one writes cmd after the object is in its
// level.
EdObject Obj(int t, int s, int x, int y, std::array<int32_t, 6> v = {}) {
  EdObject o;
  o.t = t;
  o.s = s;
  o.x = x;
  o.y = y;
  o.v = v;
  return o;
}

// Walls all round cell (x, y), so that nothing walks in.
void WallIn(EdLevel& level, int x, int y) {
  // Only the four side neighbours get a wall; the diagonal ones stay open, because the walk takes
  // no step from corner to corner. The cell itself stays floor, so a key on it still exists but
  // cannot be walked to. Neighbours are written without a bounds check, so (x, y) must lie inside
  // the level's edge.
  for (const auto& [dx, dy] : {std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}}) {
    CellOf(level, x + dx, y + dy) |= CellWall;
  }
}

// A map of `levels` new levels (a walled room each) with a start point of
// side 0 at (2, 2) of level 0 and, unless said otherwise, a goal at (30, 20).
EdMap Map(const char* name, int levels = 1, bool goal = true) {
  EdMap map = NewMap(name);
  // The loop starts at 1 because NewMap already brings level 0.
  for (int l = 1; l < levels; ++l) map.levels.push_back(NewLevel());
  if (goal) map.levels[0].objects.push_back(Obj(GroupMapGoal, 0, 30, 20));
  return map;
}

// One problem as the check must report it. The map index counts from 0 while the text counts from
// 1, so "Карта 2" goes with map 1. A problem of the whole map, such as a missing goal, has level
// -1 and cell (0, 0).
struct Expected {
  const char* text;
  int map, level, x, y;
};

// One campaign with its script and the problems the check must find in it, in the order it reports
// them. An empty list is a test too: the check must stay silent. The data is held by value, so a
// map can be changed for the next case once it has been put into this one.
struct Case {
  const char* what;
  CampaignData data;
  std::string script;
  std::vector<Expected> problems;
};

// An empty list gives an empty string, which the test of the shipped campaigns compares against.
// The problem's text is appended after the arg() calls rather than passed through them, so a "%1"
// in a map's name would not be replaced.
std::string Show(const std::vector<Problem>& got) {
  std::string out;
  for (const Problem& p : got) {
    out += QStringLiteral("  [%1 %2 (%3, %4)] ").arg(p.map).arg(p.level).arg(p.x).arg(p.y).toStdString() +
           p.text.toStdString() + "\n";
  }
  return out;
}

void Expect(const Case& c) {
  const std::vector<Problem> got = Validate(c.data, *ShippedCatalogue(), c.script);
  // The sizes must agree before the loop indexes c.problems by got's positions. A failed ASSERT
  // leaves only this function, so the caller goes on with its remaining cases.
  ASSERT_EQ(got.size(), c.problems.size()) << c.what << ":\n" << Show(got);
  for (size_t i = 0; i < got.size(); ++i) {
    const Expected& e = c.problems[i];
    EXPECT_EQ(got[i].text, U(e.text)) << c.what;
    EXPECT_EQ(std::vector<int>({got[i].map, got[i].level, got[i].x, got[i].y}),
              std::vector<int>({e.map, e.level, e.x, e.y}))
        << c.what << ": " << e.text;
  }
}

TEST(ValidationChecks, DoorsNeedAKeyOfTheirKindThatCanBeReached) {
  std::vector<Case> cases;
  {
    EdMap m = Map("A");
    // A lock and its key match by s: this door is of kind 1 and the key below of kind 0, so the
    // check must say the key is missing, not that it is out of reach.
    m.levels[0].objects.push_back(Obj(GroupDoor, 1, 10, 5));
    m.levels[0].objects.push_back(Obj(GroupKey, 0, 12, 5));  // another kind's key does not open it
    cases.push_back({"no key of its kind", {{m}}, "",
                     {{"Карта 1 «A», уровень 0: замок «Синий замок» в (10, 5): ключа «Синий ключ» нет ни на этой "
                       "карте, ни на предыдущих",
                       0, 0, 10, 5}}});
  }
  {
    EdMap m = Map("A");
    m.levels[0].objects.push_back(Obj(GroupDoor, 0, 10, 5));
    m.levels[0].objects.push_back(Obj(GroupKey, 0, 20, 10));
    // Walls go up at (20, 9), (21, 10), (20, 11) and (19, 10). The key is still on the map, so the
    // other message is due: it exists, but nobody gets to it.
    WallIn(m.levels[0], 20, 10);
    cases.push_back({"its key walled in", {{m}}, "",
                     {{"Карта 1 «A», уровень 0: замок «Красный замок» в (10, 5): ключ «Красный ключ» на карте есть, "
                       "но ни до одного не дойти от точек старта",
                       0, 0, 10, 5}}});
    // A second key of the kind in the open is enough.
    EdMap open = m;
    open.levels[0].objects.push_back(Obj(GroupKey, 0, 25, 10));
    cases.push_back({"one of two keys in the open", {{open}}, "", {}});
    // A teleport's target inside the walls reaches it.
    EdMap teleported = m;
    // The first two values are the target cell. The walk from (2, 2) reaches the teleport at (5,
    // 5) and goes on from (20, 10), inside the walls and on the key itself.
    teleported.levels[0].objects.push_back(Obj(GroupTeleport, 0, 5, 5, {20, 10, -1}));
    cases.push_back({"a teleport leads to the key", {{teleported}}, "", {}});
  }
  {
    // The key lies on level 1, where no start point is: only a passage leads there.
    EdMap m = Map("A", 2);
    m.levels[0].objects.push_back(Obj(GroupDoor, 0, 10, 5));
    m.levels[1].objects.push_back(Obj(GroupKey, 0, 20, 10));
    cases.push_back({"the key's level is reached by no passage", {{m}}, "",
                     {{"Карта 1 «A», уровень 0: замок «Красный замок» в (10, 5): ключ «Красный ключ» на карте есть, "
                       "но ни до одного не дойти от точек старта",
                       0, 0, 10, 5}}});
    EdMap passage = m;
    // A passage's values are the level, then the column and row of arrival. It lands at (30, 15)
    // of level 1, in the same open room as the key at (20, 10).
    passage.levels[0].objects.push_back(Obj(GroupPassage, 1, 3, 3, {1, 30, 15}));
    cases.push_back({"a passage leads to the key's level", {{passage}}, "", {}});
    EdMap next = m;
    // Here -2 means the next level, so from level 0 it leads to level 1. The zero column and row
    // keep the passage's own cell, (3, 3).
    next.levels[0].objects.push_back(Obj(GroupPassage, 1, 3, 3, {-2, 0, 0}));
    cases.push_back({"a passage to the next level leads there", {{next}}, "", {}});
  }
  {
    EdMap first = Map("A");
    first.levels[0].objects.push_back(Obj(GroupKey, 2, 5, 5));
    EdMap second = Map("B");
    second.levels[0].objects.push_back(Obj(GroupDoor, 2, 10, 5));
    cases.push_back({"the key was found on an earlier map", {{first, second}}, "", {}});
    // The same two maps in the other order: keys count from this map and the ones before it, not
    // from later ones. The number in the text is the map's place in the campaign, so "B" is now
    // map 1.
    cases.push_back({"the key is on a later map", {{second, first}}, "",
                     {{"Карта 1 «B», уровень 0: замок «Зелёный замок» в (10, 5): ключа «Зелёный ключ» нет ни на этой "
                       "карте, ни на предыдущих",
                       0, 0, 10, 5}}});
    // Nothing in this campaign calls the function give; that the script assigns k2 is enough to
    // quiet the alarm for a lock of kind 2. The next case assigns k3 instead, and the alarm stays.
    cases.push_back({"the script hands out the key", {{second}}, "@give;\r\nmov owner.player.k2, 1;\r\n", {}});
    cases.push_back({"the script hands out another kind", {{second}}, "@give;\r\nmov owner.player.k3, 1;\r\n",
                     {{"Карта 1 «B», уровень 0: замок «Зелёный замок» в (10, 5): ключа «Зелёный ключ» нет ни на этой "
                       "карте, ни на предыдущих",
                       0, 0, 10, 5}}});
    EdMap command = second;
    command.levels[0].objects.push_back(Obj(GroupDecoration, 5, 7, 7));
    // Group 23 is the keys' group. The command does not say which kind of key would come of it,
    // and the check must then raise no alarm.
    command.levels[0].objects.back().cmd = "mov target.t, 23;";
    cases.push_back({"an object's command may become a key", {{command}}, "", {}});
  }
  for (const Case& c : cases) Expect(c);
}

TEST(ValidationChecks, PassagesAndTeleportsLandOnFloor) {
  std::vector<Case> cases;
  EdMap base = Map("A", 2);
  // These four cells are the bad landing places of the cases below: a wall and water on level 1
  // for passages, a wall and water on level 0 for teleports. The flags are added with |=, so
  // whatever else the cell holds stays.
  CellOf(base.levels[1], 5, 5) |= CellWall;
  CellOf(base.levels[1], 6, 5) |= CellWater;
  CellOf(base.levels[0], 8, 8) |= CellWall;
  CellOf(base.levels[0], 9, 8) |= CellWater;
  // Each call works on a fresh copy of base, so no case sees another's objects. They all go to
  // level 0; level 1 is only a place to land.
  const auto with = [&](std::vector<EdObject> level0) {
    EdMap m = base;
    for (EdObject& o : level0) m.levels[0].objects.push_back(o);
    return CampaignData{{m}};
  };
  cases.push_back({"a passage onto a wall", with({Obj(GroupPassage, 1, 3, 3, {1, 5, 5})}), "",
                   {{"Карта 1 «A», уровень 0: объект 21.1 в (3, 3): переход ведёт на уровень 1 в клетку (5, 5), а там "
                     "стена",
                     0, 0, 3, 3}}});
  cases.push_back({"a passage into water, counted from its own level",
                   with({Obj(GroupPassage, 1, 3, 3, {-2, 6, 5})}), "",
                   {{"Карта 1 «A», уровень 0: объект 21.1 в (3, 3): переход ведёт на уровень 1 в клетку (6, 5), а там "
                     "вода",
                     0, 0, 3, 3}}});
  // Two problems come from one passage, in this order. Column 45 is beyond the last one, 39, so
  // the passage's own column 6 is used with the given row 5; the landing cell is then (6, 5) of
  // level 1, which is water.
  cases.push_back({"a passage whose column is off the level lands in its own column",
                   with({Obj(GroupPassage, 1, 6, 3, {1, 45, 5})}), "",
                   {{"Карта 1 «A», уровень 0: объект 21.1 в (6, 3): клетка прибытия (45, 5) вне уровня; игра возьмёт "
                     "вместо неё столбец или строку самого перехода (0 значит то же без ошибки)",
                     0, 0, 6, 3},
                    {"Карта 1 «A», уровень 0: объект 21.1 в (6, 3): переход ведёт на уровень 1 в клетку (6, 5), а там "
                     "вода",
                     0, 0, 6, 3}}});
  // Zeros are the accepted way to ask for the passage's own column and row, so unlike 45 above
  // they raise no problem, and (3, 3) of level 1 is floor.
  cases.push_back({"a passage to its own cell on the next level", with({Obj(GroupPassage, 1, 3, 3, {1, 0, 0})}), "", {}});
  cases.push_back({"a teleport onto a wall and one into water",
                   with({Obj(GroupTeleport, 0, 3, 3, {8, 8, -1}), Obj(GroupTeleport, 1, 4, 3, {9, 8, -1})}), "",
                   {{"Карта 1 «A», уровень 0: объект 16.0 в (3, 3): телепорт переносит в клетку (8, 8), а там стена",
                     0, 0, 3, 3},
                    {"Карта 1 «A», уровень 0: объект 16.1 в (4, 3): телепорт переносит в клетку (9, 8), а там вода",
                     0, 0, 4, 3}}});
  // Both have the target (0, 0), which means none is given, so each leads to the other one of its
  // kind.
  cases.push_back({"a teleport pair of one kind", with({Obj(GroupTeleport, 2, 3, 3), Obj(GroupTeleport, 2, 20, 20)}),
                   "", {}});
  // The second teleport has a target of its own, (5, 5), so only the first is left with nowhere to
  // go.
  cases.push_back({"a teleport whose partner is of another kind",
                   with({Obj(GroupTeleport, 2, 3, 3), Obj(GroupTeleport, 1, 20, 20, {5, 5, -1})}), "",
                   {{"Карта 1 «A», уровень 0: объект 16.2 в (3, 3): у телепорта нет ни цели, ни другого телепорта того же "
                     "вида на уровне; он никуда не переносит",
                     0, 0, 3, 3}}});
  // Column 40 is one past the edge. The partner at (20, 20) still gives the teleport somewhere to
  // lead, so the bad target is the only problem.
  cases.push_back({"a teleport's target off the level",
                   with({Obj(GroupTeleport, 2, 3, 3, {40, 5, 0}), Obj(GroupTeleport, 2, 20, 20)}), "",
                   {{"Карта 1 «A», уровень 0: объект 16.2 в (3, 3): цель телепорта (40, 5) вне уровня; игра поведёт к "
                     "парному телепорту (0, 0 значит то же без ошибки)",
                     0, 0, 3, 3}}});
  for (const Case& c : cases) Expect(c);
}

TEST(ValidationChecks, MapsNeedAGoalAndStartPointsForEverySide) {
  std::vector<Case> cases;
  // With a single map there is no next map to open and the check takes the missing goal as
  // intended; with two maps it is a problem on either, worded differently for the last.
  cases.push_back({"an arena: one map without a goal", {{Map("A", 1, false)}}, "", {}});
  cases.push_back({"the first of two maps without a goal", {{Map("A", 1, false), Map("B")}}, "",
                   {{"Карта 1 «A»: нет цели карты (группа 24), и следующие карты не начнутся", 0, -1, 0, 0}}});
  cases.push_back({"the last of two maps without a goal", {{Map("A"), Map("B", 1, false)}}, "",
                   {{"Карта 2 «B»: нет цели карты (группа 24), и кампанию не пройти", 1, -1, 0, 0}}});
  cases.push_back({"a goal on a later level counts", {{Map("A", 2, false), Map("B")}}, "", {}});
  // Map() puts a goal on level 0 only, so this one is added to the case already in the list. It is
  // of kind 1 where Map() uses kind 0: either kind counts.
  cases.back().data.maps[0].levels[1].objects.push_back(Obj(GroupMapGoal, 1, 5, 5));
  cases.push_back({"the script makes the goal", {{Map("A", 1, false), Map("B")}},
                   "local obj, 'g', [create_obj 0];\r\nmov g.t, 24;\r\n", {}});

  EdMap teams = Map("A");
  // A start point is its side, level, column and row. The assignment also drops the side 0 point
  // NewMap gave; left in, it would serve any side and hide the missing side 2 on the second map.
  teams.starts = {{1, 0, 2, 2}, {2, 0, 3, 2}};
  EdMap one = Map("B");
  one.starts = {{1, 0, 2, 2}};
  cases.push_back({"a side with start points on one map but not on the next", {{teams, one}}, "",
                   {{"Карта 2 «B»: нет точки старта стороны 2 (на других картах она есть) и нет точек для любой стороны "
                     "(0); игрок этой стороны не начнёт карту",
                     1, -1, 0, 0}}});
  EdMap open = one;
  open.starts.push_back({0, 0, 4, 4});
  cases.push_back({"a point open to every side serves the missing side", {{teams, open}}, "", {}});
  for (const Case& c : cases) Expect(c);
}

// Every shipped campaign can be played as it is: the check finds nothing in it.
TEST(ValidationChecks, ShippedCampaignsRaiseNoAlarm) {
  const QDir maps(QString::fromStdString(BuiltGameDir() + "/map"));
  const QStringList files = maps.entryList({QStringLiteral("*.mmc")}, QDir::Files, QDir::Name);
  // A wrong or empty directory would give no files, and the loop below would pass without checking
  // anything.
  ASSERT_GE(files.size(), 5);
  for (const QString& file : files) {
    const std::string bytes = FileBytes(maps.filePath(file));
    const std::string script = FileBytes(maps.filePath(file + QStringLiteral(".txt")));
    const CampaignData data = ReadCampaignData(bytes);
    // Comparing the printed list instead of its size makes a failure show the problems themselves.
    EXPECT_EQ(Show(Validate(data, *ShippedCatalogue(), script)), "") << file.toStdString();
  }
}

// The walk: walls stop it, water and objects do not, passages and teleports carry it.
TEST(ValidationChecks, TheWalkFromTheStartPoints) {
  EdMap m = Map("A", 3);
  CellOf(m.levels[0], 10, 10) |= CellWater;
  WallIn(m.levels[0], 20, 10);
  // The passage goes from level 0 straight to level 2, so level 1 must stay unreached although it
  // is an open room like the others.
  m.levels[0].objects.push_back(Obj(GroupPassage, 1, 5, 5, {2, 7, 7}));  // to level 2
  const std::vector<std::vector<bool>> seen = ReachableCells(m);
  ASSERT_EQ(seen.size(), 3u);
  struct Cell {
    int level, x, y;
    bool reached;
  };
  // The inside of a level runs from (2, 2) to (38, 22), so the far corner shows that the walk
  // fills the whole room, on level 2 from the landing cell (7, 7). On level 0 the water at (10,
  // 10) is reached, while the outer wall (1, 1), the walled-in cell (20, 10) and its wall (20, 9)
  // are not.
  for (const Cell& c : {Cell{0, 2, 2, true}, Cell{0, 38, 22, true}, Cell{0, 10, 10, true}, Cell{0, 1, 1, false},
                        Cell{0, 20, 10, false}, Cell{0, 20, 9, false}, Cell{1, 2, 2, false}, Cell{2, 7, 7, true},
                        Cell{2, 38, 22, true}}) {
    EXPECT_EQ(seen[c.level][CellIndex(c.x, c.y)], c.reached) << c.level << " (" << c.x << ", " << c.y << ")";
  }
}

}  // namespace
}  // namespace quorvex::editor::test
