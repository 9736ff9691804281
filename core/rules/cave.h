// Caves generated on the spot when a cave entrance is first entered.
#pragma once

#include <cstdint>

#include "core/world/records.h"

namespace quorvex {

struct Game;

// Builds the cave level `index` of map `mp` (the caller has already appended
// the empty level) for `entrance`, entered by a player from level
// `originLevel` standing at (x, y).
void BuildCaveLevel(Game& g, int32_t mp, int32_t index, int32_t originLevel,
                    TMazeObject& entrance, int x, int y);

}  // namespace quorvex
