// Objects put into a small test world by hand, as a campaign's loader would.
#pragma once

#include <cstddef>

#include "core/game/create.h"
#include "core/game/game.h"

namespace quorvex::test {

// An object of group t and kind s at x, y, appended at the end of the chain
// of level `level` of map `map`, which must exist.
inline TMazeObject& PlaceObject(Game& g, int t, int s, int x, int y, int level, int map = 0) {
  TMazeObject& o = Create(g);
  o.t = t;
  o.s = s;
  o.x = x;
  o.y = y;
  o.lv = level;
  o.mp = map;
  TMazeLevel& l = g.Maps[static_cast<size_t>(map)].levels[static_cast<size_t>(level)];
  AppendToChain(g.objects, l.objects, o);
  return o;
}

}  // namespace quorvex::test
