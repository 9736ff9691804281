// The object pass of the world step: every object of a level acts once, in
// chain order, according to its `act`.
#pragma once

#include <cstdint>

namespace quorvex {

struct Game;

// Treats every object of level `level` of the current map once: moving,
// shooting, spawning, exploding, the on/off cycle of obstacles, and the
// removal of destroyed objects. Objects that an object makes are linked
// directly after it and so are treated later in the same pass.
void ObjectPass(Game& g, int32_t level);

}  // namespace quorvex
