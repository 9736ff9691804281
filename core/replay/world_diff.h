// What differs between two worlds that should be the same: the desync
// report lists it. It reads the worlds and changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvex {

struct Game;

struct WorldDifferences {
  std::vector<std::string> lines;  // UTF-8, at most the limit asked for
  size_t total = 0;                // every difference found, listed or not
};

// Compares every part of the world that the world hash covers: the counters
// (TickCount, seed, map indices), the start points, the cells and the object
// chains of every level (objects by their place in the chain), and the
// players field by field, each record by the shared fields of its list in
// core/world/record_fields.h. A line names the map and level, the object's
// place in its chain, position, group and type, the field and both values:
//   "map 0 level 1 object 3 at (5,7) group 2 type 1: v0 4 / 5"
//   "player 1 (Bob): a[3] 120 / 90"
WorldDifferences DiffWorlds(const Game& a, const Game& b, size_t limit);

}  // namespace quorvex
