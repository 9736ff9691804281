/*
 * Pins down the small helpers and tables that other code builds on: cell sets and indices, grid
 * bounds, distances, weapon and monster rows, a new player's defaults and the packed input word.
 * The tests share no state, and the expected values are written out as numbers, so a change of
 * layout or of a table shows up here.
 */
#include <gtest/gtest.h>

#include "core/world/cells.h"
#include "core/world/tables.h"

namespace quorvex {
namespace {

TEST(Cells, IsSubset) {
  struct Case {
    uint64_t a, b;
    bool expected;
  };
  // A set is a mask of bits: 0x11 is 16 + 1, so 16 is in it. The last case needs bit 40, which a
  // 32-bit comparison would lose.
  const Case cases[] = {
      {0, 0, true},
      {0, 0xC0C0C011u, true},  // the empty set is in every set
      {1, 0xC0C0C000u, false},
      {16, 0xC0C0C011u, true},
      {CellWall | CellWater, 0xC0C0C011u, true},
      {CellWall | CellMist, 0xC0C0C011u, false},
      {uint64_t{1} << 40, uint64_t{1} << 40 | 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSubset(c.a, c.b), c.expected) << c.a << " in " << c.b;
  }
}

TEST(Cells, StoredColumnMajor) {
  EXPECT_EQ(CellIndex(1, 1), 0);
  EXPECT_EQ(CellIndex(1, 23), 22);
  EXPECT_EQ(CellIndex(2, 1), 23);
  // The index is (x - 1) * 23 + (y - 1), here 38 * 23 + 22 = 896, the last of 897 cells.
  EXPECT_EQ(CellIndex(39, 23), CellCount - 1);
  TMazeLevel level;
  CellAt(level, 2, 3) = 0xC0C0C001u;
  EXPECT_EQ(level.cells[1 * 23 + 2], 0xC0C0C001u);
  // The colour is the cell's value without its lowest eight bits.
  EXPECT_EQ(FloorColour(0xC0C0C001u), 0xC0C0C0u);
}

TEST(Cells, OnGridBounds) {
  EXPECT_TRUE(OnGrid(1, 1));
  EXPECT_TRUE(OnGrid(39, 23));
  EXPECT_FALSE(OnGrid(0, 5));
  EXPECT_FALSE(OnGrid(40, 5));
  EXPECT_FALSE(OnGrid(5, 24));
  EXPECT_FALSE(OnGrid(-111, -111));
}

TEST(Cells, DistanceIsEuclidean) {
  EXPECT_DOUBLE_EQ(Distance(1, 1, 4, 5), 5.0);
  EXPECT_DOUBLE_EQ(Distance(3, 3, 3, 3), 0.0);
  EXPECT_DOUBLE_EQ(Distance(2, 2, 3, 3), std::sqrt(2.0));
}

TEST(Tables, KindsOutsideTheTablesHaveNoRow) {
  EXPECT_EQ(FindWeapon(-1), nullptr);
  // Weapon kinds run from 0 to 6 and monster kinds from 0 to 4, so 7 and 5 are the first without a
  // row.
  EXPECT_EQ(FindWeapon(7), nullptr);
  EXPECT_EQ(FindWeapon(8190), nullptr);
  ASSERT_NE(FindWeapon(3), nullptr);
  EXPECT_EQ(FindWeapon(3)->mana_cost, 999);
  EXPECT_DOUBLE_EQ(FindWeapon(6)->radius, 1.8);
  EXPECT_EQ(FindMonster(5), nullptr);
  ASSERT_NE(FindMonster(4), nullptr);
  EXPECT_EQ(FindMonster(4)->flags, 1);
  EXPECT_EQ(FindMonster(3)->ammunition, 32);
}

TEST(Records, NewPlayerDefaults) {
  TPlayer p;
  EXPECT_EQ(p.index, -1);
  EXPECT_EQ(p.wand_type, -1);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(p.Wand(i), -1) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.weapon_slots[i], i);
  EXPECT_EQ(p.w[0], 0);
  EXPECT_EQ(p.a[1023], 0);
  EXPECT_TRUE(p.obj.IsNone());
  EXPECT_EQ(p.input, -1);
}

TEST(Records, InputWord) {
  EXPECT_EQ(MakeInputWord(-1, -1), 0xFFFF);  // no weapon, no direction
  // 0xFFF9 ends in the bits 1001: the lowest three hold direction 1, and the ones above them mean
  // no weapon.
  EXPECT_EQ(MakeInputWord(-1, 1), 0xFFF9);   // move right only
  EXPECT_EQ(InputWeapon(MakeInputWord(-1, 1)), InputMoveOnly);
  EXPECT_EQ(InputDirection(MakeInputWord(3, 2)), 2);
  EXPECT_EQ(InputWeapon(MakeInputWord(3, 2)), 3);
  EXPECT_EQ(InputDirection(MakeInputWord(5, -1)), InputNoDirection);
}

}  // namespace
}  // namespace quorvex
