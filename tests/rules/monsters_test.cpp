// Monster planning: the walking, water, line-of-fire and monster-free grids,
// the path field flooded from the player figures, and what idle monsters,
// turrets and cave entrances are told to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rules/monsters.h"
#include "core/rules/path_field.h"
#include "core/world/groups.h"
#include "core/world/random.h"
#include "tests/game/scenario.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// A hand-built level 0 for the planner. Rows are drawn from (1, 1): '#' rock,
// '~' water, 'd' dark, anything else floor; every cell outside the rows is
// rock, so a few rows make a closed room or corridor.
struct Hunt {
  explicit Hunt(const std::vector<std::string>& rows) {
    for (int x = 1; x <= LevelWidth; ++x) {
      for (int y = 1; y <= LevelHeight; ++y) {
        const size_t r = static_cast<size_t>(y - 1), c = static_cast<size_t>(x - 1);
        const char ch = r < rows.size() && c < rows[r].size() ? rows[r][c] : '#';
        uint32_t cell = LoadedFloor;
        if (ch == '#') cell |= CellWall;
        if (ch == '~') cell |= CellWater;
        if (ch == 'd') cell |= CellDark;
        w.Cell(x, y) = cell;
      }
    }
    w.g.rng.seed = 1;
  }

  // A player of the next slot with its figure at (x, y).
  TMazeObject& Figure(int x, int y) {
    TPlayer& p = w.AddPlayer(("P" + std::to_string(w.g.Players.size())).c_str());
    return w.Figure(p, x, y);
  }
  TPlayer& PlayerOf(const TMazeObject& figure) { return *figure.player; }

  TMazeObject& Monster(int kind, int x, int y) { return w.Place(GroupMonster, kind, x, y); }

  void Plan() { PlanMonsters(w.g, 0); }

  MonsterGrids Grids() {
    MonsterGrids grids;
    BuildMonsterGrids(w.g, 0, FiguresOn(w.g, 0), grids);
    return grids;
  }

  // A grid's cells over columns x0..x1 of row y: '#' 0, '.' 1, 5..8 as the
  // digit, and the flood's directions as arrows.
  static std::string Row(const CellGrid& grid, int y, int x0, int x1) {
    std::string out;
    for (int x = x0; x <= x1; ++x) out += Symbol(MonsterGrids::At(grid, x, y));
    return out;
  }
  static std::string Column(const CellGrid& grid, int x, int y0, int y1) {
    std::string out;
    for (int y = y0; y <= y1; ++y) out += Symbol(MonsterGrids::At(grid, x, y));
    return out;
  }
  static char Symbol(uint8_t v) {
    switch (v) {
      case 0: return '#';
      case 1: return '.';
      case 10: return '^';
      case 11: return '>';
      case 12: return 'v';
      case 13: return '<';
      default: return static_cast<char>('0' + v);
    }
  }

  RulesWorld w;
};

// The generator's seed after n draws from `seed`.
uint32_t SeedAfter(uint32_t seed, int n) {
  RandomGenerator r{seed};
  for (int i = 0; i < n; ++i) r.Random(1);
  return r.seed;
}

// ---- The path field ---------------------------------------------------------------

TEST(PathField, FloodOrderFollowsOneDrawPerExpandedCell) {
  // A room of 27 open cells around a figure at (4, 3), a pillar at (5, 4).
  // Where two ways are equally short, the order of each cell's neighbour
  // checks, drawn by Random(4), decides which one the cell points along.
  Hunt h({"#########",
          "#.......#",
          "#.......#",
          "#...#...#",
          "#.......#",
          "#########"});
  h.Figure(4, 3);
  h.w.g.rng.seed = 777;
  const MonsterGrids grids = h.Grids();
  const std::vector<std::string> expected = {
      "#########",
      "#>vvvvvv#",
      "#>>#<<<<#",  // the figure's own cell is closed to land monsters
      "#>^^#^^^#",
      "#>^^<^^^#",
      "#########",
  };
  for (int y = 1; y <= 6; ++y) EXPECT_EQ(Hunt::Row(grids.land, y, 1, 9), expected[y - 1]) << y;
  // 27 cells on land, and the figure's cell once more in the dry water grid.
  EXPECT_EQ(h.w.g.rng.seed, SeedAfter(777, 28));
  EXPECT_EQ(MonsterGrids::At(grids.water, 4, 3), GridReached);
  EXPECT_EQ(MonsterGrids::At(grids.fire, 4, 3), 1);
}

TEST(PathField, EachDrawFixesTheOrderOfTheNeighbourChecks) {
  // The figure's own cell is expanded first, so its draw decides which of
  // its neighbours the flood goes on from first; wherever two of them can
  // reach a cell equally soon, the earlier one claims it. Three small rooms
  // show the order of every pair of neighbours:
  //   a 3 x 3 room around the figure (each corner: the two neighbours beside it),
  //   a ring entered from its left side (above against below),
  //   a ring entered from its top side (right against left).
  struct Case {
    uint32_t draw;
    std::vector<std::string> room;  // rows 2..4, x 2..4
    char ringFromLeft;              // the cell (4, 3) opposite the figure
    char ringFromTop;               // the cell (3, 4) opposite the figure
  };
  const Case cases[] = {
      {0, {">v<", ">#<", ">^<"}, '^', '>'},  // above, below, right, left
      {1, {"vvv", ">#<", "^^^"}, '^', '>'},  // right, left, above, below
      {2, {"vvv", ">#<", "^^^"}, 'v', '<'},  // left, right, below, above
      {3, {">v<", ">#<", ">^<"}, 'v', '<'},  // below, above, left, right
  };
  const std::vector<std::string> room = {"#####", "#...#", "#...#", "#...#", "#####"};
  const std::vector<std::string> ring = {"#####", "#...#", "#.#.#", "#...#", "#####"};
  for (const Case& c : cases) {
    uint32_t seed = 1;
    while (RandomGenerator{seed}.Random(4) != c.draw) ++seed;

    Hunt open(room);
    open.Figure(3, 3);
    open.w.g.rng.seed = seed;
    const MonsterGrids inRoom = open.Grids();
    for (int y = 2; y <= 4; ++y) {
      EXPECT_EQ(Hunt::Row(inRoom.land, y, 2, 4), c.room[static_cast<size_t>(y - 2)])
          << "draw " << c.draw << " row " << y;
    }

    Hunt left(ring);
    left.Figure(2, 3);
    left.w.g.rng.seed = seed;
    EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(left.Grids().land, 4, 3)), c.ringFromLeft) << c.draw;

    Hunt top(ring);
    top.Figure(3, 2);
    top.w.g.rng.seed = seed;
    EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(top.Grids().land, 3, 4)), c.ringFromTop) << c.draw;
  }
}

TEST(PathField, OneWayObstaclesLetMonstersThroughAlongTheirWayOnly) {
  // A cross of four arms of three cells around an obstacle at (10, 10); the
  // figure waits at the end of the arm the obstacle's way points to.
  const int dx[4] = {0, 1, 0, -1};
  const int dy[4] = {-1, 0, 1, 0};
  for (int kind = 5; kind <= 8; ++kind) {
    std::vector<std::string> rows(13, std::string(13, '#'));
    for (int i = 7; i <= 13; ++i) {
      rows[9][static_cast<size_t>(i - 1)] = '.';
      rows[static_cast<size_t>(i - 1)][9] = '.';
    }
    for (bool switched : {false, true}) {
      Hunt h(rows);
      const int way = kind - 5;
      h.Figure(10 + 3 * dx[way], 10 + 3 * dy[way]);
      TMazeObject& gate = h.w.Place(GroupObstacle, kind, 10, 10);
      if (switched) gate.act = act_switch;
      const MonsterGrids grids = h.Grids();
      for (int arm = 0; arm < 4; ++arm) {
        if (arm == way) continue;
        const uint8_t end = MonsterGrids::At(grids.land, 10 + 3 * dx[arm], 10 + 3 * dy[arm]);
        // Switched off, the obstacle is plain floor: every arm leads to the
        // figure. Otherwise only the arm opposite the way does.
        const bool reached = switched || arm == (way + 2) % 4;
        EXPECT_EQ(end >= GridReached, reached) << "kind " << kind << " arm " << arm
                                               << (switched ? " switched" : "");
      }
      EXPECT_EQ(MonsterGrids::At(grids.land, 10, 10), GridReached + way) << kind;
    }
  }
}

TEST(PathField, MonsterOnAOneWayObstacleIsSentAlongItsWay) {
  Hunt h({"#########",
          "#.......#",
          "#########"});
  h.Figure(8, 2);
  h.w.Place(GroupObstacle, 6, 5, 2);  // way: right
  TMazeObject& m = h.Monster(0, 5, 2);
  h.Plan();
  EXPECT_EQ(m.act, act_move);
  EXPECT_EQ(m.dir, DirRight);
  EXPECT_EQ(m.roam, 1);  // a one-way cell is not open ground

  // From the right of a way that points right there is no way to the figure.
  Hunt back({"#########",
             "#.......#",
             "#########"});
  back.Figure(2, 2);
  back.w.Place(GroupObstacle, 6, 5, 2);
  const MonsterGrids grids = back.Grids();
  EXPECT_EQ(Hunt::Row(grids.land, 2, 2, 8), "#<<6...");
}

TEST(PathField, DarkCellsCloseWhileAnyFigureIsNotBesideThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> figures;
    char expected;  // at the dark cell (10, 10): '#' closed, '.' open, arrow reached
  };
  const Case cases[] = {
      {"no figure", {}, '.'},
      {"figure below it", {{10, 11}}, 'v'},
      {"figures below and left", {{10, 11}, {9, 10}}, 'v'},
      {"figure diagonal", {{11, 11}}, '#'},
      {"figure two cells away", {{10, 12}}, '#'},
      {"one beside, one far", {{10, 11}, {3, 3}}, '#'},
      {"one beside, one dead off the grid", {{10, 11}, {-111, -111}}, '#'},
  };
  std::vector<std::string> rows(20, std::string(20, '.'));
  rows[9][9] = 'd';
  for (const Case& c : cases) {
    Hunt h(rows);
    for (auto [x, y] : c.figures) h.Figure(x, y);
    const MonsterGrids grids = h.Grids();
    EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.land, 10, 10)), c.expected) << c.name;
  }
}

TEST(PathField, ProjectilesCloseTheCellsTheyAreAboutToCross) {
  // A bullet at (3, 2) in a corridor; no figure on the level.
  struct Case {
    const char* name;
    int kind, v2, act, dir;
    std::string line;      // row 2 as drawn, x 1..17
    std::string expected;  // land grid of row 2, x 2..16
  };
  const std::string open = "#...............#";
  const Case cases[] = {
      {"bullet right", 0, 0, act_move, DirRight, open, "..########....."},
      {"flame with bonus 0", 4, 0, act_move, DirRight, open, "..###.........."},
      {"flame with bonus -2", 4, -2, act_move, DirRight, open, "..#............"},
      {"flame with bonus -3", 4, -3, act_move, DirRight, open, "..............."},
      {"magic missile", 2, 0, act_move, DirRight, open, "..............."},
      {"bullet already spent", 0, 0, act_destroy, DirRight, open, "..............."},
      {"hidden bullet", 0, 0, act_hide, DirRight, open, "..............."},
      {"bullet up into rock", 0, 0, act_move, DirUp, open, "..............."},
      {"unknown direction means left", 0, 0, act_move, 7, open, "#.............."},
      {"stops at rock", 0, 0, act_move, DirRight, "#.....#.........#", "..####........."},
      {"crosses water", 0, 0, act_move, DirRight, "#....~..........#", "..########....."},
  };
  for (const Case& c : cases) {
    Hunt h({std::string(17, '#'), c.line, std::string(17, '#')});
    TMazeObject& p = h.w.Place(GroupShot, c.kind, 3, 2);
    p.v2 = c.v2;
    p.act = c.act;
    p.dir = c.dir;
    const MonsterGrids grids = h.Grids();
    EXPECT_EQ(Hunt::Row(grids.land, 2, 2, 16), c.expected) << c.name;
    EXPECT_EQ(MonsterGrids::At(grids.water, 6, 2), GridClosed) << c.name;
  }
}

TEST(PathField, WaterGridOpensWaterAndTheCellsOfFiguresAndMonsters) {
  Hunt h({"##########",
          "#..~~~~..#",
          "#..~~~~..#",
          "##########"});
  h.Figure(3, 2);
  TMazeObject& swimmer = h.Monster(4, 8, 3);  // a water monster on dry ground
  TMazeObject& walker = h.Monster(0, 5, 3);   // a land monster in water
  TMazeObject& fish = h.Monster(4, 6, 2);     // a water monster at home
  const MonsterGrids grids = h.Grids();
  EXPECT_EQ(Hunt::Row(grids.water, 2, 2, 9), "#^<<<<##");
  EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.water, 4, 3)), '^');
  EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.water, 8, 3)), '<');  // the swimmer's dry cell
  EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.water, 2, 3)), '#');
  EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.water, 9, 3)), '#');
  EXPECT_EQ(swimmer.roam, 1);
  EXPECT_EQ(walker.roam, 1);
  EXPECT_EQ(fish.roam, 0);
  // On land the walker's cell is an island, open but out of the flood's reach.
  EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.land, 5, 3)), '.');
  EXPECT_EQ(Hunt::Symbol(MonsterGrids::At(grids.land, 6, 3)), '#');
}

// ---- Shooting ---------------------------------------------------------------------

TEST(PlanMonsters, ShootsOnlyAlongAClearLine) {
  struct Case {
    const char* name;
    int t, s, act;
    char cell;  // the cell between: '.', '#', '~' or 'd'
    bool shoots;
  };
  const Case cases[] = {
      {"nothing between", -1, 0, act_none, '.', true},
      {"ammunition", 5, 0, act_none, '.', true},
      {"gold", 7, 0, act_none, '.', true},
      {"item", 26, 3, act_none, '.', true},
      {"mine", 10, 0, act_none, '.', true},
      {"another monster", 1, 1, act_none, '.', true},
      {"water", -1, 0, act_none, '~', true},
      {"box", 11, 0, act_none, '.', false},
      {"hidden box", 11, 0, act_hide, '.', true},
      {"door", 22, 0, act_none, '.', false},
      {"switch", 13, 0, act_none, '.', false},
      {"barrel", 25, 0, act_none, '.', false},
      {"cave entrance", 4, 0, act_none, '.', false},
      {"checkpoint", 8, 0, act_none, '.', false},
      {"map goal", 24, 0, act_none, '.', false},
      {"obstacle of kind 0", 12, 0, act_none, '.', false},
      {"obstacle of kind 0 switched off", 12, 0, act_switch, '.', true},
      {"obstacle of kind 3", 12, 3, act_none, '.', true},
      {"rock", -1, 0, act_none, '#', false},
      {"dark cell", -1, 0, act_none, 'd', false},
  };
  for (const Case& c : cases) {
    std::string line = "#..........#";
    line[5] = c.cell;
    Hunt h({std::string(12, '#'), line, std::string(12, '#')});
    TMazeObject& m = h.Monster(3, 2, 2);  // fires kind 0, carries 32 shots
    h.Figure(9, 2);
    if (c.t >= 0) h.w.Place(c.t, c.s, 6, 2).act = c.act;
    h.Plan();
    EXPECT_EQ(m.act == act_shoot, c.shoots) << c.name;
    if (c.shoots) {
      EXPECT_EQ(m.w, 0) << c.name;
      EXPECT_EQ(m.dir, DirRight) << c.name;
    }
  }
}

TEST(PlanMonsters, TurnsTowardsAFigureInItsRowOrColumn) {
  struct Case {
    int fx, fy;
    int dir;  // -1: not in line
  };
  const Case cases[] = {{10, 3, DirUp}, {15, 10, DirRight}, {10, 17, DirDown}, {4, 10, DirLeft},
                        {12, 12, -1}, {10, 10, -1}};
  for (const Case& c : cases) {
    Hunt h(std::vector<std::string>(20, std::string(20, '.')));
    TMazeObject& m = h.Monster(2, 10, 10);  // fires kind 1
    m.v1 = 1;
    h.Figure(c.fx, c.fy);
    h.Plan();
    if (c.dir >= 0) {
      EXPECT_EQ(m.act, act_shoot) << c.fx << "," << c.fy;
      EXPECT_EQ(m.w, 1);
      EXPECT_EQ(m.dir, c.dir) << c.fx << "," << c.fy;
    } else {
      EXPECT_NE(m.act, act_shoot) << c.fx << "," << c.fy;
    }
  }
}

TEST(PlanMonsters, AmmunitionRunsOut) {
  struct Case {
    int kind, v1, v5;
    bool shoots;
  };
  const Case cases[] = {
      {0, 5, 0, false},   // no weapon at all
      {2, 0, 0, false},   // carries nothing of its own
      {2, 3, 0, true},
      {2, 3, 2, true},    // the third shot
      {2, 3, 3, false},
      {3, 0, 31, true},
      {3, 0, 32, false},
      {3, -40, 0, false},
  };
  for (const Case& c : cases) {
    Hunt h({"############", "#..........#", "############"});
    TMazeObject& m = h.Monster(c.kind, 2, 2);
    m.v1 = c.v1;
    m.v5 = c.v5;
    h.Figure(9, 2);
    h.Plan();
    EXPECT_EQ(m.act == act_shoot, c.shoots) << c.kind << " " << c.v1 << " " << c.v5;
  }
}

TEST(PlanMonsters, NeverShootsANeighbourButStepsOntoIt) {
  Hunt h({"############", "#..........#", "############"});
  TMazeObject& m = h.Monster(3, 5, 2);
  h.Figure(6, 2);
  h.Plan();
  EXPECT_EQ(m.act, act_move);
  EXPECT_EQ(m.dir, DirRight);
}

TEST(PlanMonsters, ShootsTheFirstFigureInSlotOrderThatItCanHit) {
  // Slot 0 stands behind a box, slot 1 in the open: the monster turns to
  // slot 0 first, then shoots at slot 1.
  Hunt h(std::vector<std::string>(20, std::string(20, '.')));
  TMazeObject& m = h.Monster(3, 10, 10);
  h.Figure(10, 3);
  h.w.Place(GroupBox, 0, 10, 5);
  h.Figure(4, 10);
  h.Plan();
  EXPECT_EQ(m.act, act_shoot);
  EXPECT_EQ(m.dir, DirLeft);
}

// ---- Following --------------------------------------------------------------------

TEST(PlanMonsters, TheLowestVisibleLivingSlotClaimsTheFlood) {
  struct Case {
    const char* name;
    int invis, act;
    int dir;
  };
  const Case cases[] = {
      {"both visible", 0, act_none, DirLeft},
      {"slot 0 hidden from sight", 0, act_hide, DirLeft},
      {"slot 0 invisible", 5, act_none, DirRight},
      {"slot 0 dead", 0, act_destroy, DirRight},
  };
  for (const Case& c : cases) {
    // Slot 0 far to the left, slot 1 right beside the monster's way.
    Hunt h({std::string(22, '#'), "#....................#", std::string(22, '#')});
    TMazeObject& first = h.Figure(2, 2);
    h.Figure(18, 2);
    h.PlayerOf(first).invis = c.invis;
    first.act = c.act;
    TMazeObject& m = h.Monster(0, 15, 2);
    h.Plan();
    EXPECT_EQ(m.act, act_move) << c.name;
    EXPECT_EQ(m.dir, c.dir) << c.name;
  }
}

TEST(PlanMonsters, InvisibleFigureIsShotAtButNotChased) {
  Hunt h(std::vector<std::string>(20, std::string(20, '.')));
  TMazeObject& gunner = h.Monster(3, 5, 5);
  TMazeObject& chaser = h.Monster(0, 15, 15);
  TMazeObject& figure = h.Figure(5, 12);
  h.PlayerOf(figure).invis = 10;
  const MonsterGrids grids = h.Grids();
  EXPECT_LT(MonsterGrids::At(grids.land, 15, 15), GridReached);
  h.Plan();
  EXPECT_EQ(gunner.act, act_shoot);
  EXPECT_EQ(gunner.dir, DirDown);
  EXPECT_NE(chaser.act, act_shoot);
}

TEST(PlanMonsters, WaterMonsterSwimsTowardsFiguresAndRoamsOnDryGround) {
  Hunt h({"##########",
          "#....~~~~#",
          "#....~~~~#",
          "##########"});
  h.Figure(5, 2);
  TMazeObject& fish = h.Monster(4, 9, 2);
  h.Plan();
  EXPECT_EQ(fish.act, act_move);
  EXPECT_EQ(fish.dir, DirLeft);
  EXPECT_EQ(fish.roam, 0);
}

// ---- Wandering --------------------------------------------------------------------

// A seed whose first Random(120) is (or is not) 1.
uint32_t SeedWithFirstDraw(bool one) {
  for (uint32_t seed = 1;; ++seed) {
    RandomGenerator r{seed};
    if ((r.Random(120) == 1) == one) return seed;
  }
}

TEST(PlanMonsters, WanderingDrawsAndTheRoamFlag) {
  // No figure on the level, so no flood draws: the monster's Random(120)
  // is the first draw, and Random(open directions) the second.
  struct Case {
    const char* name;
    std::vector<std::string> rows;  // the monster stands at (3, 3)
    bool firstDrawIsOne;
    int act, dir, wait, draws;
  };
  const std::vector<std::string> dry = {"#####", "#...#", "#...#", "#...#", "#####"};
  const std::vector<std::string> inWater = {"#####", "#~.~#", "#~~~#", "#~~~#", "#####"};
  const std::vector<std::string> drowned = {"#####", "#~~~#", "#~~~#", "#~~~#", "#####"};
  const Case cases[] = {
      {"ordinary monster, no urge", dry, false, act_none, 0, 0, 1},
      {"ordinary monster wanders once in 120", dry, true, act_move, -1, 0, 2},
      {"out of its element it nearly always wanders", inWater, false, act_move, DirUp, 0, 2},
      {"out of its element, the one draw in 120 keeps it", inWater, true, act_none, 0, 0, 1},
      {"out of its element with nowhere to go it waits", drowned, false, act_none, 0, 4, 2},
  };
  for (const Case& c : cases) {
    Hunt h(c.rows);
    TMazeObject& m = h.Monster(0, 3, 3);
    const uint32_t seed = SeedWithFirstDraw(c.firstDrawIsOne);
    h.w.g.rng.seed = seed;
    h.Plan();
    EXPECT_EQ(m.act, c.act) << c.name;
    EXPECT_EQ(m.wait, c.wait) << c.name;
    int dir = c.dir;
    if (dir < 0) {  // all four ways open: the second draw is the direction
      RandomGenerator r{seed};
      r.Random(120);
      dir = static_cast<int>(r.Random(4));
    }
    EXPECT_EQ(m.dir, dir) << c.name;
    EXPECT_EQ(h.w.g.rng.seed, SeedAfter(seed, c.draws)) << c.name;
  }
}

TEST(PlanMonsters, BoxedInMonsterOnOpenGroundStaysIdle) {
  Hunt h({"#####", "##.##", "#####"});
  TMazeObject& m = h.Monster(0, 3, 2);
  for (bool one : {false, true}) {
    h.w.g.rng.seed = SeedWithFirstDraw(one);
    h.Plan();
    EXPECT_EQ(m.act, act_none);
    EXPECT_EQ(m.wait, 0);
  }
}

TEST(PlanMonsters, MonsterInALineOfFlightStepsAside) {
  // A bullet flies down the middle row of a room towards the monster; the
  // monster has no path (no figure) and stands in the bullet's way.
  int moved = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Hunt h({"#######", "#.....#", "#.....#", "#.....#", "#######"});
    TMazeObject& bullet = h.w.Place(GroupShot, 0, 2, 3);
    bullet.act = act_move;
    bullet.dir = DirRight;
    TMazeObject& m = h.Monster(0, 5, 3);
    h.w.g.rng.seed = seed;
    h.Plan();
    EXPECT_EQ(m.roam, 1);
    if (m.act == act_move) {
      ++moved;
      EXPECT_TRUE(m.dir == DirUp || m.dir == DirDown) << seed;
    }
  }
  EXPECT_GE(moved, 55);
}

TEST(PlanMonsters, BusyAndHiddenMonstersAreLeftAlone) {
  struct Case {
    const char* name;
    int act, wait;
  };
  const Case cases[] = {
      {"waiting", act_none, 3},
      {"already moving", act_move, 0},
      {"hidden", act_hide, 0},
  };
  for (const Case& c : cases) {
    Hunt h({"#####", "#...#", "#...#", "#...#", "#####"});
    TMazeObject& m = h.Monster(3, 3, 3);
    m.act = c.act;
    m.wait = c.wait;
    m.dir = 7;
    m.roam = 5;
    h.Plan();
    EXPECT_EQ(m.act, c.act) << c.name;
    EXPECT_EQ(m.wait, c.wait) << c.name;
    EXPECT_EQ(m.dir, 7) << c.name;
    EXPECT_EQ(m.roam, c.act == act_hide ? 5 : 0) << c.name;
    EXPECT_EQ(h.w.g.rng.seed, 1u) << c.name;  // no figure, no idle monster: no draws
  }
}

// ---- Turrets and cave entrances ----------------------------------------------------

TEST(PlanMonsters, TurretsFireAndBlockedEntrancesPutTheirSpawningOff) {
  Hunt h(std::vector<std::string>(10, std::string(10, '.')));
  TMazeObject& turret = h.w.Place(GroupTurret, 0, 2, 2);
  turret.wait = 9;
  TMazeObject& hiddenTurret = h.w.Place(GroupTurret, 0, 3, 2);
  hiddenTurret.act = act_hide;
  TMazeObject& deadTurret = h.w.Place(GroupTurret, 0, 4, 2);
  deadTurret.act = act_destroy;
  deadTurret.wait = 5;
  TMazeObject& open = h.w.Place(GroupCave, 0, 2, 5);
  open.w = 7;
  open.wait = 3;
  TMazeObject& blocked = h.w.Place(GroupCave, 0, 4, 5);
  blocked.w = 7;
  TMazeObject& sitter = h.Monster(0, 4, 5);
  sitter.wait = 100;  // stays put
  TMazeObject& ghost = h.Monster(0, 6, 5);
  ghost.act = act_hide;  // a hidden monster does not block
  TMazeObject& haunted = h.w.Place(GroupCave, 0, 6, 5);
  TMazeObject& offGrid = h.w.Place(GroupCave, 0, 0, 5);

  for (int tick = 1; tick <= 2; ++tick) {
    h.Plan();
    EXPECT_EQ(turret.act, act_shoot);
    EXPECT_EQ(turret.wait, 0);
    EXPECT_EQ(hiddenTurret.act, act_shoot);
    EXPECT_EQ(deadTurret.act, act_destroy);
    EXPECT_EQ(deadTurret.wait, 5);
    EXPECT_EQ(open.act, act_shoot);
    EXPECT_EQ(open.w, 7);
    EXPECT_EQ(open.wait, 0);
    EXPECT_EQ(blocked.act, act_none);
    EXPECT_EQ(blocked.w, 7 + tick);
    EXPECT_EQ(haunted.act, act_shoot);
    EXPECT_EQ(offGrid.act, act_shoot);
  }
}

// ---- In the world step ---------------------------------------------------------------

TEST(PlanMonstersInTheWorldStep, MonstersHuntAndShoot) {
  using scenario::Campaign;
  // A corridor: a rat runs to the figure and kills it; a goblin in another
  // corridor shoots along its row.
  scenario::Scenario s;
  s.Start(Campaign({std::string(39, '#'), "#.........#" + std::string(28, '#'),
                    std::string(39, '#'), "#.........#" + std::string(28, '#'),
                    std::string(39, '#')},
                   {"S 0 0 2 2", "O 1 0 9 2 0 0 0 0 0 0"}));
  for (int i = 0; i < 100 && s.Figure().act != act_destroy; ++i) s.Step();
  EXPECT_EQ(s.Figure().act, act_destroy);
  EXPECT_NE(s.Log().find("pwned"), std::string::npos);
  EXPECT_EQ(s.Player().a[6], 1);

  scenario::Scenario gun;
  gun.Start(Campaign({std::string(39, '#'), "#.........#" + std::string(28, '#'),
                      std::string(39, '#')},
                     {"S 0 0 2 2", "O 1 3 9 2 0 0 0 0 0 0"}));
  gun.Step();
  const TMazeObject* shot = gun.Find(GroupShot, 0);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->dir, DirLeft);
  EXPECT_EQ(shot->v1, 3);  // fired by a monster of kind 3
  EXPECT_EQ(gun.Find(GroupMonster, 3)->v5, 1);
}

}  // namespace
}  // namespace quorvex::testing
