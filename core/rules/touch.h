// Contact rules: what happens when a moving object meets another one.
#pragma once

#include "core/world/records.h"

namespace quorvex {

struct Game;

// The rule book of meetings. mover steps into cell (x, y), where target
// stands. Returns true when the target does not stop the mover. May change
// the mover, the target, other objects, cells, players, MapIndex and the
// level list of a map (picking up, paying, opening, pushing, teleporting,
// entering another level, dying). Uses no random numbers except through the
// cave generator.
bool Touch(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y);

}  // namespace quorvex
