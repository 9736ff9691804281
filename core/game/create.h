// The two object constructors. Neither links the new object into a level:
// the caller does, and the place in the chain matters because the tick treats
// objects in chain order.
#pragma once

#include "core/world/records.h"

namespace quorvex {

struct Game;

// Whether the rules and scripts may make one more object (Game::objectLimit,
// MaxObjects unless a test lowers it). Past the limit a
// shot is not fired, a turret or spawner waits, fire does not spread, a beam
// goes on without leaving a trail and a script's create_obj is an error. The
// few objects that vanish within their own step (guardian blasts) and a new
// cave's pieces are made regardless.
bool RoomForObject(const Game& g);

// A new object with every field zero or empty, except mp = MapIndex.
TMazeObject& Create(Game& g);

// A duplicate of source: every field but `next` (none) and `roam` (0); mp is
// the source's, not MapIndex.
TMazeObject& CreateCopy(Game& g, const TMazeObject& source);

}  // namespace quorvex
