// The world as JSON, for the simulator's --state (schema: docs/state.md).
#pragma once

#include <string>

namespace quorvex {

struct Game;

// UTF-8 JSON text of the maps, levels, cells, objects and players.
std::string WorldJson(const Game& g);

}  // namespace quorvex
