// Monster planning: where monsters go and when they shoot, turrets and lairs.
#pragma once

#include <cstdint>

namespace quorvex {

struct Game;

// Plans this step of the monsters, turrets and cave entrances of level
// `level` of the current map (nothing for a level the map lacks): idle
// monsters shoot along a clear row or column at a player figure, follow the
// path field towards the figures, or wander; turrets are set to fire; cave
// entrances are set to spawn when no monster stands on them, and otherwise
// put their spawning off by one tick (w += 1). Writes act, dir, w, wait and
// roam of monsters, act and wait of turrets, act, wait and w of entrances.
// Draws one Random(4) per cell the path field expands, then, in chain order,
// Random(120) and possibly Random(k) for every idle monster that neither
// shoots nor follows.
void PlanMonsters(Game& g, int32_t level);

}  // namespace quorvex
