/*
 * Makes objects in the game's pool, blank or copied, and tells whether the object limit leaves
 * room.
 */
#include "core/game/create.h"

#include "core/game/game.h"

namespace quorvex {

bool RoomForObject(const Game& g) { return g.objects.LiveCount() < g.objectLimit; }

TMazeObject& Create(Game& g) {
  TMazeObject& o = g.objects.New();
  o.mp = g.MapIndex;
  return o;
}

TMazeObject& CreateCopy(Game& g, const TMazeObject& source) {
  TMazeObject& o = g.objects.New();
  const ObjRef self = o.self;
  o = source;
  // The assignment brought the source's own reference along.
  o.self = self;
  o.next = ObjRef{};
  o.roam = 0;
  o.passMark = 0;
  return o;
}

}  // namespace quorvex
