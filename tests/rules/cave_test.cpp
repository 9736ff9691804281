// Generated caves: the maze carved over the lattice of rooms, the way back,
// and the charges, lairs, amulets and monsters stocked along the carving.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/play/tick.h"
#include "core/rules/cave.h"
#include "core/rules/touch.h"
#include "core/world/groups.h"
#include "core/world/tables.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// An entrance of kind s on level 0 and the cave it makes, built straight by
// the generator as the next level of the map.
struct CaveSite {
  CaveSite(int kind, int v0, int v3, int v4) : entrance(w.Place(GroupCave, kind, 6, 5)) {
    entrance.v0 = v0;
    entrance.v3 = v3;
    entrance.v4 = v4;
  }

  // A new cave from the generator's seed `seed`; returns its level index.
  int32_t Build(uint32_t seed) {
    TMazeMaps& map = w.g.Maps[0];
    const int32_t index = map.level_count();
    map.levels.emplace_back();
    w.g.rng.seed = seed;
    BuildCaveLevel(w.g, 0, index, 0, entrance, 5, 5);
    return index;
  }

  RulesWorld w;
  TMazeObject& entrance;
};

bool Carved(const TMazeLevel& level, int x, int y) { return !IsSubset(CellWall, CellAt(level, x, y)); }

// The carved map: '#' rock, '.' carved.
std::string CarvedMap(const TMazeLevel& level) {
  std::string out;
  for (int y = 1; y <= LevelHeight; ++y) {
    for (int x = 1; x <= LevelWidth; ++x) out += Carved(level, x, y) ? '.' : '#';
    out += "\n";
  }
  return out;
}

// The cave as text: its name, the generator's seed after it, the carved map
// and every object but the figures that came in, with its fields.
std::string CaveText(RulesWorld& w, int32_t index) {
  const TMazeLevel& level = w.Level(index);
  std::ostringstream out;
  out << "name " << Utf8FromCp1251(level.name) << "\n";
  out << "seed after " << w.g.rng.seed << "\n";
  out << CarvedMap(level);
  out << "objects: t s x y v0 v1 v2 v3 v4 v5 act w wait dir lv\n";
  for (const TMazeObject* o : w.Chain(index)) {
    if (o->t == GroupFigure) continue;
    out << o->t << " " << o->s << " " << o->x << " " << o->y << " " << o->v0 << " " << o->v1 << " "
        << o->v2 << " " << o->v3 << " " << o->v4 << " " << o->v5 << " " << o->act << " " << o->w
        << " " << o->wait << " " << o->dir << " " << o->lv << "\n";
  }
  return out.str();
}

std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(QUORVEX_TEST_FIXTURES) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Cave, GoldenGoblinHole) {
  // A goblin hole (kind 3) with v0 2, v3 1, v4 1 at (6, 5), entered by a
  // figure standing at (5, 5) on level 0, with the generator at seed 20243.
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& entrance = w.Place(GroupCave, 3, 6, 5);
  entrance.v0 = 2;
  entrance.v3 = 1;
  entrance.v4 = 1;
  w.g.rng.seed = 20243;
  EXPECT_FALSE(Touch(w.g, f, entrance, 6, 5));
  ASSERT_EQ(entrance.dir, 2);

  // Arrived on the way back, which is all that stands there.
  const TMazeObject* inside = w.FigureOf(p);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->lv, 2);
  EXPECT_EQ(inside->x, 2);
  EXPECT_EQ(inside->y, 12);
  EXPECT_EQ(w.Level(2).collapse, 1);
  EXPECT_EQ(w.Level(2).creator, entrance.self);
  const std::vector<TMazeObject*> chain = w.Chain(2);
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0], inside);  // the figure came in at the head
  EXPECT_EQ(chain[1]->t, GroupPassage);   // then the way back

  const std::string expected = ReadFixture("cave/goblin_hole_20243.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(CaveText(w, 2), expected);
}

TEST(Cave, SameSeedSameCaveInTwoGames) {
  CaveSite a(2, 1, 0, 3);
  CaveSite b(2, 1, 0, 3);
  const int32_t ia = a.Build(4242);
  const int32_t ib = b.Build(4242);
  EXPECT_EQ(CaveText(a.w, ia), CaveText(b.w, ib));
  const int32_t other = b.Build(4243);
  EXPECT_NE(CarvedMap(a.w.Level(ia)), CarvedMap(b.w.Level(other)));
}

TEST(Cave, InvariantsOverManySeeds) {
  for (int kind = 0; kind <= 4; ++kind) {
    for (int v4 : {0, 2, 9, 12}) {
      CaveSite site(kind, 3, 1, v4);
      const MonsterRow& row = MonsterTable[static_cast<size_t>(kind)];
      for (uint32_t seed = 1; seed <= 12; ++seed) {
        const int32_t index = site.Build(seed * 7919);
        const TMazeLevel& level = site.w.Level(index);
        SCOPED_TRACE("kind " + std::to_string(kind) + " v4 " + std::to_string(v4) + " seed " +
                     std::to_string(seed * 7919));

        // Rock where no room or passage can be, water everywhere in a water
        // monster's cave, mist everywhere.
        int carved = 0, links = 0;
        bool cellsOk = true;
        for (int x = 1; x <= LevelWidth; ++x) {
          for (int y = 1; y <= LevelHeight; ++y) {
            const uint32_t cell = CellAt(level, x, y);
            const bool border = x == 1 || y == 1 || x == LevelWidth || y == LevelHeight;
            if ((border || (x % 2 == 1 && y % 2 == 1)) && Carved(level, x, y)) cellsOk = false;
            if (!IsSubset(CellMist, cell) || IsSubset(CellWater, cell) != (kind == 4)) cellsOk = false;
            if (cell & ~(CellWall | CellMist | CellWater)) cellsOk = false;
            if (!Carved(level, x, y)) continue;
            ++carved;
            if (x < LevelWidth && Carved(level, x + 1, y)) ++links;
            if (y < LevelHeight && Carved(level, x, y + 1)) ++links;
          }
        }
        EXPECT_TRUE(cellsOk);
        // Every room reached, and the corridors form a tree: a maze without
        // loops.
        EXPECT_EQ(carved, 417);
        EXPECT_EQ(links, 416);
        EXPECT_TRUE(Carved(level, 2, 12));

        const std::vector<TMazeObject*> chain = site.w.Chain(index);
        ASSERT_FALSE(chain.empty());
        const TMazeObject& back = *chain[0];
        EXPECT_EQ(back.t, GroupPassage);
        EXPECT_EQ(back.x, 2);
        EXPECT_EQ(back.y, 12);
        EXPECT_EQ(back.v0, 0);
        EXPECT_EQ(back.v1, 5);
        EXPECT_EQ(back.v2, 5);

        // The stock alternates within each pair and stays within its counters.
        int charges = 0, lairs = 0, amulets = 0, monsters = 0;
        std::vector<bool> taken(CellCount, false);
        for (size_t i = 1; i < chain.size(); ++i) {
          const TMazeObject& o = *chain[i];
          ASSERT_TRUE(OnGrid(o.x, o.y));
          EXPECT_TRUE(Carved(level, o.x, o.y));
          EXPECT_FALSE(o.x == 2 && o.y == 12);
          EXPECT_FALSE(taken[CellIndex(o.x, o.y)]) << "two objects on " << o.x << "," << o.y;
          taken[CellIndex(o.x, o.y)] = true;
          EXPECT_EQ(o.lv, index);
          EXPECT_EQ(o.act, act_none);
          EXPECT_EQ(o.wait, 0);
          EXPECT_EQ(o.w, 0);
          if (o.t == GroupAmmo) {
            ++charges;
            EXPECT_EQ(o.s, 6);
            EXPECT_EQ(o.v0, 1);
          } else if (o.t == GroupCave) {
            ++lairs;
            EXPECT_EQ(o.s, kind);
            EXPECT_EQ(o.v0, 3);
            EXPECT_EQ(o.v3, -row.gold);
            EXPECT_EQ(o.v4, -1);
            EXPECT_EQ(o.v5, std::max(30 * (10 - v4), 15));
          } else if (o.t == GroupItem) {
            ++amulets;
            EXPECT_EQ(o.s, 3);
            EXPECT_EQ(o.v0, (row.hit_points + 3 + 1) / 6 + 1);
          } else if (o.t == GroupMonster) {
            ++monsters;
            EXPECT_EQ(o.s, kind);
            EXPECT_EQ(o.v0, 3);
            EXPECT_EQ(o.v3, 1);
            EXPECT_EQ(o.v4, 0);
            EXPECT_EQ(o.v5, 0);
          } else {
            ADD_FAILURE() << "unexpected group " << o.t;
          }
          EXPECT_TRUE(charges - lairs == 0 || charges - lairs == 1);
          EXPECT_TRUE(amulets - monsters == 0 || amulets - monsters == 1);
        }
        EXPECT_LE(charges, v4 + 5);
        EXPECT_LE(amulets, 5 * v4 + 49);
        EXPECT_LT(monsters, 5 * v4 + 49);
        EXPECT_GT(charges + amulets, 0);
      }
    }
  }
}

TEST(Cave, OversizedStocks) {
  // With 417 of each pair's stock for the 415 cells that can hold one, every
  // draw is Random(0) and places a charge or a lair, until the stock left
  // exceeds twice the cells left: then the draws are Random(-1) and nothing
  // more is placed. At exactly twice, the tie rounds to the even 0.
  CaveSite full(0, 0, 0, 412);
  const int32_t a = full.Build(1);
  int charges = 0, lairs = 0, others = 0;
  for (const TMazeObject* o : full.w.Chain(a)) {
    charges += o->t == GroupAmmo;
    lairs += o->t == GroupCave;
    others += o->t != GroupAmmo && o->t != GroupCave;
  }
  EXPECT_EQ(charges, 138);
  EXPECT_EQ(lairs, 137);
  EXPECT_EQ(others, 1);  // the way back

  // Far beyond twice the cells: nothing but the way back.
  CaveSite empty(1, 0, 0, 1000);
  const int32_t b = empty.Build(1);
  EXPECT_EQ(empty.w.Chain(b).size(), 1u);
}

TEST(Cave, NameAndLevelFields) {
  CaveSite site(4, 0, 0, 0);
  const int32_t index = site.Build(99);
  const TMazeLevel& level = site.w.Level(index);
  EXPECT_EQ(Utf8FromCp1251(level.name), "2 - " + site.w.Name(4, 4));
  EXPECT_EQ(level.collapse, 1);
  EXPECT_EQ(level.creator, site.entrance.self);
}

TEST(Cave, EmptyCaveCollapsesOnceItsVisitorIsAlone) {
  // A cave whose stock is too large to place anything holds only the way
  // back: the next step finds the figure second to last and brings it down.
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  w.g.IsHost = true;
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& entrance = w.Place(GroupCave, 0, 6, 5);
  entrance.v4 = 1000;
  entrance.v5 = -1;  // spawns nothing
  EXPECT_FALSE(Touch(w.g, f, entrance, 6, 5));
  ASSERT_EQ(w.Chain(2).size(), 2u);
  TickMessage tick;
  tick.seed = 5;
  WorldStep(w.g, tick);
  EXPECT_EQ(w.Level(2).collapse, 0);
  EXPECT_EQ(entrance.act, act_destroy);
  EXPECT_NE(w.TakeLog().find("Пожалуй, пора выбираться наружу."), std::string::npos);
}

}  // namespace
}  // namespace quorvex::testing
