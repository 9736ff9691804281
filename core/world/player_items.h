// The items (group 26) that the rules give a meaning. A player's `a[kind]`
// is how many items of that kind he holds; the campaign files and scripts
// write these kinds (`a0`..`a1023`), so the numbers never change. Kinds 4 to
// 8 are counters the game itself keeps: every increase is announced with the
// item's name as a trophy, and the statistics line and the score read them.
#pragma once

#include <cstdint>

#include "core/world/records.h"

namespace quorvex {

enum ItemKind : int32_t {
  ItemStrength = 0,       // strength adds to a player's shots and moves heavy barrels
  ItemWeakness = 1,       // takes away strength
  ItemGuardian = 2,       // each one blasts a monster that reaches the player
  ItemMonsterAmulet = 3,  // left in caves; ten of them make a point of the score
  ItemSuicide = 4,        // deaths by the player's own hand
  ItemDeathByPlayer = 5,  // deaths dealt by another player
  ItemOtherDeath = 6,     // deaths dealt by monsters and the world
  ItemKill = 7,           // players of another side killed
  ItemWin = 8,            // map goals reached
  ItemBlindness = 9,      // each one shortens the sight by a cell
  ItemFarSight = 10,      // each one lengthens the sight by a cell
};

// A player's strength, a0 - a1, taken wide: the damage bonus of his shots and
// guardian blasts (wrapped to 32 bits), and at 2 or more he moves the heavy
// barrels.
inline int64_t Strength(const TPlayer& p) {
  return int64_t{p.a[ItemStrength]} - p.a[ItemWeakness];
}

// How far a player's figure sees: the cells whose centres lie nearer than
// this become seen for his side. With neither item it is 2.5, the 5 x 5
// block around the figure without its corners.
inline double SightRadius(const TPlayer& p) {
  return p.a[ItemFarSight] + 2.5 - p.a[ItemBlindness];
}

}  // namespace quorvex
