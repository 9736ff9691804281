// Movers meet the objects of their target cell where those stand at that
// moment: moved by a script earlier in the same step, or set by hand between
// steps.
#include "tests/game/scenario.h"

namespace quorvex::scenario {
namespace {

// Player 1's figure (first in the chain) steps right onto a command at
// (6, 5), which moves itself on to (7, 5) and refuses the step. Later in
// the same pass player 0's figure steps left from (8, 5) into (7, 5): it
// meets the command there and is refused as well.
TEST(MovedObjects, AScriptMovesAnObjectInTheWayOfALaterMover) {
  Scenario s;
  s.setup.slots = 2;
  s.setup.sides = {1, 2};  // each side has its own start point
  s.Start(Campaign({}, {"S 1 0 8 5", "S 2 0 5 5",
                        "O 6 0 6 5 1 0 0 0 0 0 mov target.x, 7; mov can_walk, 0;"}));
  ASSERT_EQ(s.Figure(0).x, 8);
  ASSERT_EQ(s.Figure(1).x, 5);
  s.Step({{0, Move(DirLeft)}, {1, Move(DirRight)}});
  const TMazeObject* mana = s.Find(GroupMana);
  ASSERT_NE(mana, nullptr);
  EXPECT_EQ(mana->x, 7);
  EXPECT_EQ(s.Figure(1).x, 5);
  EXPECT_EQ(s.Figure(0).x, 8);  // held back by the command that came into its way
}

// A test (or the editor, or a replay) may set an object's cell between steps
// without any rule knowing: the next step finds it there.
TEST(MovedObjects, AnObjectSetBetweenStepsIsMetWhereItStands) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 5 5", "O 7 0 20 20 3 0 0 0 0 0"}));
  s.Step();  // a step with the gold far away
  TMazeObject* gold = s.Find(GroupGold);
  ASSERT_NE(gold, nullptr);
  gold->x = 6;
  gold->y = 5;
  s.Step({{0, Move(DirRight)}});
  EXPECT_EQ(s.Figure().x, 6);
  EXPECT_EQ(s.Player().gold, 3);
}

}  // namespace
}  // namespace quorvex::scenario
