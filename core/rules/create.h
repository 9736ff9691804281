// The two object constructors. Neither links the new object into a level:
// the caller does, and the place in the chain matters because the tick treats
// objects in chain order.
#pragma once

#include "core/world/records.h"

namespace quorvex {

struct Game;

// A new object with every field zero or empty, except mp = MapIndex.
TMazeObject& Create(Game& g);

// A duplicate of source: every field but `next` (none) and `roam` (0); mp is
// the source's, not MapIndex.
TMazeObject& CreateCopy(Game& g, const TMazeObject& source);

}  // namespace quorvex
