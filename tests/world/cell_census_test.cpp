// The pool's cell census: "no object stands there" must never be said of a
// cell where one stands, however the objects were made, moved or freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/world/object_pool.h"

namespace quorvex {
namespace {

TMazeObject& Put(ObjectPool& pool, int x, int y) {
  TMazeObject& o = pool.New();
  o.x = x;
  o.y = y;
  return o;
}

TEST(CellCensus, ClosedItAnswersThatSomeMayStandAnywhere) {
  ObjectPool pool;
  EXPECT_TRUE(pool.MayStandAt(5, 5, nullptr));
  pool.OpenCensus();
  EXPECT_FALSE(pool.MayStandAt(5, 5, nullptr));
  pool.CloseCensus();
  EXPECT_TRUE(pool.MayStandAt(5, 5, nullptr));
}

// Objects at (3, 3) and (10, 1), one off the grid at (0, 7); the census is
// counted at the first question, then the objects change as each case says.
TEST(CellCensus, AnswersForTheObjectsAsTheyStandNow) {
  struct Case {
    const char* what;
    int change;  // 0 none, 1 move (3,3) to (4,3) with Moved, 2 free (3,3), 3 make one at (4,3)
                 // after the count and move it to (20,20) without Moved, 4 move (0,7) to (1,7)
    int64_t x0, y0, x1, y1;
    bool exceptFirst;  // ask about the cells other than the object first made
    bool may;
  };
  const std::vector<Case> cases = {
      {"an object's own cell", 0, 3, 3, 3, 3, false, true},
      {"an empty cell", 0, 4, 3, 4, 3, false, false},
      {"a cell whose only object is left out", 0, 3, 3, 3, 3, true, false},
      {"a square around an object", 0, 2, 2, 4, 4, false, true},
      {"a square on the grid's edge with an object off it", 0, 0, 6, 1, 8, false, true},
      {"a square reaching off the grid far from the object off it", 0, 38, 22, 40, 24, false, false},
      {"the cell an object moved to", 1, 4, 3, 4, 3, false, true},
      {"the cell an object left", 1, 3, 3, 3, 3, false, false},
      {"the cell of a freed object", 2, 3, 3, 3, 3, false, false},
      {"the cell a new object left", 3, 4, 3, 4, 3, false, false},
      {"the cell a new object went to without a word", 3, 20, 20, 20, 20, false, true},
      {"the grid's cell an object came onto from off it", 4, 1, 7, 1, 7, false, true},
      {"off the grid after the only object there came onto it", 4, 0, 7, 0, 7, false, false},
  };
  for (const Case& c : cases) {
    ObjectPool pool;
    TMazeObject& first = Put(pool, 3, 3);
    Put(pool, 10, 1);
    TMazeObject& off = Put(pool, 0, 7);
    pool.OpenCensus();
    EXPECT_TRUE(pool.MayStandAt(3, 3, nullptr)) << c.what;  // counts the census
    switch (c.change) {
      case 1:
        first.x = 4;
        pool.Moved(first);
        break;
      case 2: pool.Free(first.self); break;
      case 3: {
        TMazeObject& made = Put(pool, 4, 3);
        EXPECT_TRUE(pool.MayStandAt(4, 3, nullptr)) << c.what;
        made.x = made.y = 20;
        break;
      }
      case 4:
        off.x = 1;
        pool.Moved(off);
        break;
      default: break;
    }
    const TMazeObject* except = c.exceptFirst ? &first : nullptr;
    EXPECT_EQ(pool.MayStandWithin(c.x0, c.y0, c.x1, c.y1,
                                  [&](const TMazeObject& o) { return &o != except; }),
              c.may)
        << c.what;
    pool.CloseCensus();
  }
}

// Many objects made during one step are counted afresh rather than looked
// at one by one; a reused slot is found where its new object stands.
TEST(CellCensus, ManyNewObjectsAndReusedSlotsAreFound) {
  ObjectPool pool;
  pool.OpenCensus();
  EXPECT_FALSE(pool.MayStandAt(7, 7, nullptr));
  std::vector<ObjRef> made;
  for (int i = 0; i < 300; ++i) made.push_back(Put(pool, 1 + i % 39, 1 + i / 39).self);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(pool.MayStandAt(1 + i % 39, 1 + i / 39, nullptr)) << i;
  }
  EXPECT_FALSE(pool.MayStandAt(1 + 300 % 39, 1 + 300 / 39, nullptr));
  pool.Free(made[0]);
  EXPECT_FALSE(pool.MayStandAt(1, 1, nullptr));
  TMazeObject& again = Put(pool, 30, 20);  // takes the freed slot
  EXPECT_EQ(again.self.index, made[0].index);
  EXPECT_FALSE(pool.MayStandAt(1, 1, nullptr));
  EXPECT_TRUE(pool.MayStandAt(30, 20, nullptr));
}

// A cleared or copied pool is counted afresh.
TEST(CellCensus, ClearAndCopyAreCountedAfresh) {
  ObjectPool pool;
  Put(pool, 5, 5);
  pool.OpenCensus();
  EXPECT_TRUE(pool.MayStandAt(5, 5, nullptr));
  pool.Clear();
  EXPECT_FALSE(pool.MayStandAt(5, 5, nullptr));

  ObjectPool other;
  Put(other, 6, 6);
  pool.CopyFrom(other);
  EXPECT_TRUE(pool.MayStandAt(6, 6, nullptr));
  EXPECT_FALSE(pool.MayStandAt(5, 5, nullptr));
  pool.CloseCensus();
}

}  // namespace
}  // namespace quorvex
