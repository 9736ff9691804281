// Pushing boxes and barrels, obstacles, switches, one-way gates and latent
// obstacles.
#include <functional>

#include "core/rules/obstacles.h"
#include "core/rules/touch.h"
#include "core/world/groups.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// Checks whether a mover may enter or leave a cell by calling Touch or CanLeave directly on
// hand-placed objects, with no step of the game around the call. The returned bool is the
// permission; the effects are read back from the objects, the player, the cell flags and the log.
// Table rows each get a fresh RulesWorld, so nothing leaks from one row to the next. The player
// has to be added before the figure that points at him, and objects sharing a cell are placed in
// the order in which the rules should meet them.
struct PushCase {
  const char* name;
  // Raw group number of the block at (6, 5). The rows use 11 for the box, 28 for the light barrel,
  // 27 for the heavy one and 25 for the explosive one.
  int blockT;
  int32_t strength;  // a0 of the pushing player
  // Sets up the cell beyond the block, (7, 5) in the default layout.
  std::function<void(RulesWorld&)> beyond;
  // Serves two checks: the value Touch returns, and whether the block ends at x = 7 or stays at 6.
  // A box that sinks still counts as moved.
  bool moves;
  // A refused push must leave act_none. An accepted one leaves the push action of the block's
  // family, except that a box sinking in water ends in act_destroy.
  int actAfter;
  // False in every row: where the set-up adds water the block must remove it, and elsewhere the
  // push must not create any.
  bool waterAfter;
};

TEST(Push, TheBlockMovesOnlyIfEverythingBeyondAcceptsIt) {
  const auto nothing = [](RulesWorld&) {};
  // Builds a set-up step for one object beyond the block. The inner lambda captures by value
  // because it runs in the loop below, long after the arguments of this call are gone.
  const auto object = [](int t, int s, int act = act_none) {
    return [=](RulesWorld& w) { w.Place(t, s, 7, 5).act = act; };
  };
  // Adds the flag with OR, so the cell keeps the LoadedFloor bits the world was filled with.
  const auto water = [](RulesWorld& w) { w.Cell(7, 5) |= CellWater; };
  const PushCase cases[] = {
      {"box onto free floor", 11, 0, nothing, true, act_boxpush, false},
      {"box against a wall", 11, 0, [](RulesWorld& w) { w.Cell(7, 5) |= CellWall; }, false,
       act_none, false},
      {"box onto another box", 11, 0, object(GroupBox, 1), false, act_none, false},
      {"box onto a box being destroyed", 11, 0, object(GroupBox, 1, act_destroy), false, act_none,
       false},
      {"box onto a hidden box", 11, 0, object(GroupBox, 1, act_hide), true, act_boxpush, false},
      {"box onto a pickup", 11, 0, object(GroupGold, 0), true, act_boxpush, false},
      {"box into water sinks and dries the cell", 11, 0, water, true, act_destroy, false},
      {"light barrel into water dries the cell and stays", 28, 0, water, true, act_barrelpush,
       false},
      {"heavy barrel, strength 1", 27, 1, nothing, false, act_none, false},
      {"heavy barrel, strength 2", 27, 2, nothing, true, act_barrelpush, false},
      {"explosive barrel, strength 1", 25, 1, nothing, false, act_none, false},
      {"explosive barrel, strength 2", 25, 2, nothing, true, act_barrelpush, false},
      {"light barrel needs no strength", 28, 0, nothing, true, act_barrelpush, false},
      {"box onto red fog", 11, 0, object(GroupObstacle, 1), false, act_none, false},
      {"box onto red fog that is off", 11, 0, object(GroupObstacle, 1, act_switch), true,
       act_boxpush, false},
      {"box onto a net over dry ground", 11, 0, object(GroupObstacle, 4), true, act_boxpush, false},
  };
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    p.a[0] = c.strength;
    TMazeObject& f = w.Figure(p, 5, 5);
    f.dir = 1;
    TMazeObject& block = w.Place(c.blockT, 0, 6, 5);
    // Runs after the block is placed, so whatever it adds stands later in the chain than the
    // block.
    c.beyond(w);
    EXPECT_EQ(Touch(w.g, f, block, 6, 5), c.moves);
    EXPECT_EQ(block.x, c.moves ? 7 : 6);
    EXPECT_EQ(block.act, c.actAfter);
    EXPECT_EQ(IsSubset(CellWater, w.Cell(7, 5)), c.waterAfter);
    EXPECT_EQ(f.x, 5);  // the caller moves the figure
    // Pushing is silent whatever the outcome, even when the player is too weak.
    EXPECT_EQ(w.TakeLog(), "");
  }
}

// The same barrel is pushed twice and only the second item changes: 5 - 4 = 1 is too little, 5 - 3
// = 2 is enough. Holding 5 of the first item is therefore no help by itself.
TEST(Push, StrengthIsTheFirstItemLessTheSecond) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.a[0] = 5;
  p.a[1] = 4;
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& barrel = w.Place(GroupIronBarrel, 0, 6, 5);
  EXPECT_FALSE(Touch(w.g, f, barrel, 6, 5));
  p.a[1] = 3;
  EXPECT_TRUE(Touch(w.g, f, barrel, 6, 5));
}

// Blocks must stay within columns 1 to 39 and rows 1 to 23. Each row has the box on an edge with
// the figure on its inner side, so the push would lead to row 0, column 40, row 24 or column 0.
TEST(Push, NotPastTheBorderOfTheLevel) {
  const struct {
    int fx, fy, bx, by;
  } cases[] = {{5, 2, 5, 1}, {38, 5, 39, 5}, {5, 22, 5, 23}, {2, 5, 1, 5}};
  for (const auto& c : cases) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, c.fx, c.fy);
    TMazeObject& box = w.Place(GroupBox, 0, c.bx, c.by);
    EXPECT_FALSE(Touch(w.g, f, box, c.bx, c.by));
    EXPECT_EQ(box.x, c.bx);
    EXPECT_EQ(box.y, c.by);
  }
}

// The objects beyond are asked one after another, and arming the mine is the mine's answer to
// being asked. A refusal by the door behind it does not undo that, so the mine goes off although
// the box never reached its cell.
TEST(Push, AMineBeyondIsArmedEvenWhenALaterObjectRefuses) {
  for (bool blocked : {false, true}) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& box = w.Place(GroupBox, 0, 6, 5);
    TMazeObject& mine = w.Place(GroupMine, 2, 7, 5);
    // Has to follow the mine: the case needs the refusing object later in the chain than the mine.
    if (blocked) w.Place(GroupDoor, 0, 7, 5);
    EXPECT_EQ(Touch(w.g, f, box, 6, 5), !blocked);
    EXPECT_EQ(mine.act, act_explosion);
    EXPECT_EQ(mine.v4, 10);
    EXPECT_EQ(box.x, blocked ? 6 : 7);
  }
}

// The figure faces right in both rounds, and only the box's dir differs. The result follows the
// box, so a gate beyond reads the dir of the object being pushed and not that of the pusher.
TEST(Push, AOneWayGateAsksForTheBoxsOwnDirection) {
  for (int boxDir : {0, 1}) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, 5, 5);
    f.dir = 1;
    TMazeObject& box = w.Place(GroupBox, 0, 6, 5);
    box.dir = boxDir;
    w.Place(GroupObstacle, 6, 7, 5);  // passable only to the right
    EXPECT_EQ(Touch(w.g, f, box, 6, 5), boxDir == 1);
  }
}

struct ObstacleCase {
  const char* name;
  // Kind and action of the obstacle, then the direction the figure faces: 0 is up, 1 right and 3
  // left.
  int s, act, dir;
  bool water;
  bool enters;
  // Armour left out of the 5 given at the start; just the burning fog lowers it, to 4.
  int32_t armour;
  const char* log;
};

TEST(Obstacles, APlayerEnteringAnObstacle) {
  const ObstacleCase cases[] = {
      {"force field", 0, act_none, 1, false, false, 5, ""},
      {"force field off", 0, act_switch, 1, false, true, 5, ""},
      {"red fog burns", 1, act_none, 1, false, true, 4,
       "Красный туман наносит урон.\nПолучено 1 урона.\n"},
      {"red fog off", 1, act_switch, 1, false, true, 5, ""},
      {"portcullis", 2, act_none, 1, false, false, 5, ""},
      {"electric barrier", 3, act_none, 1, false, false, 5, ""},
      {"net over dry ground", 4, act_none, 1, false, true, 5, ""},
      {"net over water", 4, act_none, 1, true, false, 5, ""},
      {"one way right, moving right", 6, act_none, 1, false, true, 5, ""},
      {"one way right, moving up", 6, act_none, 0, false, false, 5, ""},
      {"one way right, off, moving up", 6, act_switch, 0, false, true, 5, ""},
      {"one way up, moving up", 5, act_none, 0, false, true, 5, ""},
      {"one way left, moving left", 8, act_none, 3, false, true, 5, ""},
      {"ghost barrier", 9, act_none, 1, false, true, 5, ""},
      {"kind 10", 10, act_none, 1, false, false, 5, ""},
  };
  for (const ObstacleCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    p.armor = 5;
    TMazeObject& f = w.Figure(p, 5, 5);
    f.dir = c.dir;
    TMazeObject& o = w.Place(GroupObstacle, c.s, 6, 5);
    o.act = c.act;
    if (c.water) w.Cell(6, 5) |= CellWater;
    EXPECT_EQ(Touch(w.g, f, o, 6, 5), c.enters);
    EXPECT_EQ(p.armor, c.armour);
    // A refused entry logs nothing, unlike a refused departure through a one-way gate, which
    // CanLeave does announce.
    EXPECT_EQ(w.TakeLog(), c.log);
    EXPECT_EQ(o.act, c.act);
  }
}

// No armour is given here, so the single point of damage kills. Touch still returns true, since
// dying does not turn the step into a refusal.
TEST(Obstacles, RedFogKillsAtTheEndOfTheArmour) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& fog = w.Place(GroupObstacle, 1, 6, 5);
  // In a shot, v3 names the slot of the player who fired. Here it holds 0, the victim's own slot,
  // and the log must still name the fog as the killer.
  fog.v3 = 0;
  EXPECT_TRUE(Touch(w.g, f, fog, 6, 5));
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(w.TakeLog(),
            "Красный туман наносит урон.\nПолучено 1 урона.\nКрасный туман pwned Вася!\n"
            "Вася получает Надгробие!\n");
}

TEST(CanLeave, AOneWayGateLetsAPlayerOutOnlyInItsDirectionWhileOn) {
  const struct {
    int moverT, act, dir;
    bool leaves;
  } cases[] = {
      {0, act_none, 1, true},  {0, act_none, 0, false}, {0, act_none, 3, false},
      {0, act_switch, 0, true}, {1, act_none, 0, true},  {2, act_none, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mover " << c.moverT << " act " << c.act << " dir "
                                      << c.dir);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    // Group 0 needs a real figure tied to the player. Groups 1 and 2 are placed bare, and the gate
    // must let them out in direction 0, where it holds a player back.
    TMazeObject& mover = c.moverT == 0 ? w.Figure(p, 5, 5) : w.Place(c.moverT, 0, 5, 5);
    TMazeObject& gate = w.Place(GroupObstacle, 6, 5, 5);
    gate.act = c.act;
    EXPECT_EQ(CanLeave(w.g, mover, gate, c.dir), c.leaves);
    EXPECT_EQ(w.TakeLog(), c.leaves ? "" : "Нельзя выйти в этом направлении.\n");
  }
}

TEST(CanLeave, ALatentObstacleAppearsAtTheDepartureThatTakesItsCountBelowZero) {
  for (int32_t count : {0, 2}) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& monster = w.Place(GroupMonster, 0, 5, 5);
    TMazeObject& latent = w.Place(GroupLatentObstacle, 3, 5, 5);
    // v0 counts the departures still allowed. With 2 it goes 2, 1, 0 and the obstacle appears on
    // the third departure; with 0 it appears on the first.
    latent.v0 = count;
    // v1 asks for the wall flag and v2 for the water flag to be added to the cell when the
    // obstacle appears.
    latent.v1 = 1;
    latent.v2 = 1;
    EXPECT_TRUE(CanLeave(w.g, monster, latent, 1));  // monsters are not counted
    for (int departure = 1; departure <= count; ++departure) {
      EXPECT_TRUE(CanLeave(w.g, f, latent, 1));
      EXPECT_EQ(latent.t, GroupLatentObstacle);
    }
    EXPECT_EQ(w.Cell(5, 5), LoadedFloor);
    EXPECT_TRUE(CanLeave(w.g, f, latent, 1));
    // The object itself is converted: its group changes while its kind stays 3, so the reference
    // held here remains good.
    EXPECT_EQ(latent.t, GroupObstacle);
    EXPECT_EQ(latent.s, 3);
    EXPECT_EQ(latent.v0, -1);
    EXPECT_EQ(w.Cell(5, 5), LoadedFloor | CellWall | CellWater);
    EXPECT_EQ(w.TakeLog(), "ВНЕЗАПНО появляется Электробарьер там, где вы были.\n");
    // Once an obstacle it stays one.
    EXPECT_TRUE(CanLeave(w.g, f, latent, 1));
    EXPECT_EQ(latent.v0, -1);
  }
}

TEST(CanLeave, ALatentObstacleChangesOnlyTheFlagsItNames) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& latent = w.Place(GroupLatentObstacle, 0, 5, 5);
  // Only the water flag is requested. With v1 left at 0 the cell must not become a wall.
  latent.v2 = 1;
  EXPECT_TRUE(CanLeave(w.g, f, latent, 2));
  EXPECT_EQ(w.Cell(5, 5), LoadedFloor | CellWater);
}

// ---- Switches ---------------------------------------------------------------------

TEST(Switch, TheRectangleIsNormalisedInTheSwitch) {
  const struct {
    // First column, first row, last column, last row. In the third row, the last column 2 lies
    // before the first column 5 and becomes 39, while 30 is cut to 23. In the last row, -2 becomes
    // 1, but the first row 40 stays, which leaves a rectangle containing no rows.
    std::array<int32_t, 4> corners, normalised;
  } cases[] = {
      {{0, 0, 0, 0}, {1, 1, 39, 23}},
      {{5, 3, 10, 8}, {5, 3, 10, 8}},
      {{5, 3, 2, 30}, {5, 3, 39, 23}},
      {{-2, 40, 50, 50}, {1, 40, 39, 23}},
  };
  for (const auto& c : cases) {
    // The corners are written back even for a destroyed switch, although throwing one has no other
    // effect.
    for (int act : {act_none, act_destroy}) {
      RulesWorld w;
      TPlayer& p = w.AddPlayer("Вася");
      TMazeObject& f = w.Figure(p, 5, 5);
      TMazeObject& lever = w.Place(GroupSwitch, 0, 6, 5);
      lever.act = act;
      lever.v1 = c.corners[0];
      lever.v2 = c.corners[1];
      lever.v3 = c.corners[2];
      lever.v4 = c.corners[3];
      EXPECT_FALSE(Touch(w.g, f, lever, 6, 5));
      EXPECT_EQ((std::array{lever.v1, lever.v2, lever.v3, lever.v4}), c.normalised);
    }
  }
}

TEST(Switch, ThrowingItTurnsItsCircuitOffAndBackOn) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& lever = w.Place(GroupSwitch, 0, 6, 5);
  // v0 is how long the circuit stays off, v1 to v4 are the rectangle from (10, 10) to (20, 12),
  // and v5 is the circuit number. The switch's own kind selects the kind of obstacle.
  lever.v0 = 15;
  lever.v1 = 10;
  lever.v2 = 10;
  lever.v3 = 20;
  lever.v4 = 12;
  lever.v5 = 2;
  auto obstacle = [&](int s, int x, int y, int32_t circuit, int act = act_none) -> TMazeObject& {
    TMazeObject& o = w.Place(GroupObstacle, s, x, y);
    o.v5 = circuit;
    o.act = act;
    // A start value unlike 15 and 0, the two times a throw writes, so an obstacle that was not
    // reached can be told apart.
    o.wait = 7;
    return o;
  };
  TMazeObject& corner = obstacle(0, 10, 10, 2);
  TMazeObject& farCorner = obstacle(0, 20, 12, 2);
  // Already off, so it shows that a throw renews the time of such an obstacle, from 7 to 15.
  TMazeObject& alreadyOff = obstacle(0, 15, 11, 2, act_switch);
  TMazeObject& otherKind = obstacle(1, 15, 11, 2);
  TMazeObject& otherCircuit = obstacle(0, 15, 11, 3);
  // One column past the last, while farCorner at column 20 is still reached: the borders of the
  // rectangle are inclusive.
  TMazeObject& outside = obstacle(0, 21, 11, 2);
  TMazeObject& hidden = obstacle(0, 15, 11, 2, act_hide);
  TMazeObject& destroyed = obstacle(0, 15, 11, 2, act_destroy);
  // Matches the switch in kind, place and circuit; its group alone keeps it out.
  TMazeObject& notAnObstacle = w.Place(GroupLatentObstacle, 0, 15, 11);
  notAnObstacle.v5 = 2;

  EXPECT_FALSE(Touch(w.g, f, lever, 6, 5));
  EXPECT_EQ(lever.act, act_switch);
  EXPECT_EQ(lever.wait, 15);
  for (TMazeObject* o : {&corner, &farCorner, &alreadyOff}) {
    EXPECT_EQ(o->act, act_switch);
    EXPECT_EQ(o->wait, 15);
  }
  for (TMazeObject* o : {&otherKind, &otherCircuit, &outside}) {
    EXPECT_EQ(o->act, act_none);
    EXPECT_EQ(o->wait, 7);
  }
  EXPECT_EQ(hidden.act, act_hide);
  EXPECT_EQ(destroyed.act, act_destroy);
  EXPECT_EQ(notAnObstacle.act, act_none);
  EXPECT_EQ(w.TakeLog(), "Препятствия \"Силовое поле\" отключены.\n");

  EXPECT_FALSE(Touch(w.g, f, lever, 6, 5));
  EXPECT_EQ(lever.act, act_none);
  EXPECT_EQ(lever.wait, -1);  // a switch that is on does not run down
  for (TMazeObject* o : {&corner, &farCorner, &alreadyOff}) {
    EXPECT_EQ(o->act, act_switch);
    EXPECT_EQ(o->wait, 0);  // no time left: the tick switches them on
  }
  EXPECT_EQ(otherKind.wait, 7);
  EXPECT_EQ(w.TakeLog(), "Препятствия \"Силовое поле\" включены.\n");
}

TEST(Switch, ADestroyedSwitchDoesNothing) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& lever = w.Place(GroupSwitch, 0, 6, 5);
  lever.act = act_destroy;
  // Would be reached by a working switch: corners left at 0 stand for the whole level, and kind
  // and circuit match.
  TMazeObject& o = w.Place(GroupObstacle, 0, 10, 10);
  EXPECT_FALSE(Touch(w.g, f, lever, 6, 5));
  EXPECT_EQ(lever.act, act_destroy);
  EXPECT_EQ(o.act, act_none);
  EXPECT_EQ(w.TakeLog(), "");
}

TEST(Switch, OtherActionsAreFlippedByTheSameBit) {
  // The switch's action alternates by XOR with act_switch, whatever it was.
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& lever = w.Place(GroupSwitch, 0, 6, 5);
  lever.act = act_move;
  TMazeObject& o = w.Place(GroupObstacle, 0, 10, 10);
  o.wait = 4;
  EXPECT_FALSE(Touch(w.g, f, lever, 6, 5));
  EXPECT_EQ(lever.act, act_barrelpush);
  EXPECT_EQ(lever.wait, -1);
  // Switching on goes through the off state: even an obstacle that was on gets act_switch with no
  // time left.
  EXPECT_EQ(o.act, act_switch);
  EXPECT_EQ(o.wait, 0);
  EXPECT_EQ(w.TakeLog(), "Препятствия \"Силовое поле\" включены.\n");
}

}  // namespace
}  // namespace quorvex::testing
