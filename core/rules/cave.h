// Caves generated on the spot when a cave entrance is first entered: a maze
// of one-cell corridors carved out of solid rock, a way back at the arrival
// cell (2, 12), and charges, lairs, amulets and monsters along the carving.
#pragma once

#include <cstdint>

#include "core/world/records.h"

namespace quorvex {

struct Game;

// Builds the cave level `index` of map `mp` for `entrance`, entered by a
// player from level `originLevel` standing at (x, y). The caller has already
// appended the level, empty; its cells, name, collapse flag, creator and
// objects are all written here. The kind of cave is the entrance's s (a row
// of the monster table: water, monsters, rewards), its stock grows with the
// entrance's v4. Draws random numbers: the walk's choice of every step and the
// placement draws, in carving order. Does nothing if the level does not exist.
void BuildCaveLevel(Game& g, int32_t mp, int32_t index, int32_t originLevel,
                    TMazeObject& entrance, int x, int y);

}  // namespace quorvex
