// Monster planning: where monsters go and when they shoot, turrets and lairs.
#pragma once

#include <cstdint>

namespace quorvex {

struct Game;

// Plans the moves of the monsters, turrets and cave entrances of level
// `level` of the current map for this step. Draws random numbers.
void PlanMonsters(Game& g, int32_t level);

}  // namespace quorvex
