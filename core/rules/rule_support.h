// Small pieces shared by the rules of the game step (contact, pushing,
// explosions, damage). Internal to core/rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/object_pool.h"
#include "core/world/records.h"
#include "core/world/text.h"
#include "core/world/wrap.h"

namespace quorvex::rules {

using ::quorvex::AddTo;
using ::quorvex::Wrap;

// The level that holds an object (its map and level index), or nullptr when
// a script has pointed them nowhere.
inline TMazeLevel* LevelOf(Game& g, const TMazeObject& o) { return FindLevel(g, o.mp, o.lv); }

// A cell of the grid; coordinates are taken wide so that sums from data are
// checked before they are narrowed.
inline bool OnGrid64(int64_t x, int64_t y) {
  return x >= 1 && x <= LevelWidth && y >= 1 && y <= LevelHeight;
}

inline bool HasCellFlag(const TMazeLevel* level, int64_t x, int64_t y, uint32_t flag) {
  return level != nullptr && OnGrid64(x, y) &&
         IsSubset(flag, CellAt(*level, static_cast<int>(x), static_cast<int>(y)));
}

// "Taken": the tick removes the object from its level on its next pass.
inline void Take(TMazeObject& o) {
  o.act = act_destroy;
  o.wait = 0;
}

// An index into w, k or a of a player (1024 entries), or nullptr for a kind
// outside the arrays.
inline int32_t* Entry(std::array<int32_t, PlayerArraySize>& values, int64_t kind) {
  return kind >= 0 && kind < PlayerArraySize ? &values[static_cast<size_t>(kind)] : nullptr;
}

// Catalogue name of group t, kind s ("" for a type the catalogue lacks).
inline std::string Name(const Game& g, int64_t t, int64_t s) {
  return TypeName(*g.catalogue, t, s);
}

// Calls f(TMazeObject&) -> bool for the objects of a chain in chain order
// until f returns false. The next link is read after f has run, so the walk
// follows the chain as it stands then (objects linked directly after the
// current one are visited). `budget` bounds the steps, so a ring made by a
// script or objects made without end by scripts cannot keep it going forever.
// Returns false when f stopped the walk.
template <class F>
bool WalkChain(Game& g, ObjRef head, size_t budget, F&& f) {
  for (TMazeObject* o = g.objects.Get(head); o != nullptr && budget > 0; --budget) {
    if (!f(*o)) return false;
    o = g.objects.Get(o->next);
  }
  return true;
}

// The same walk as WalkChain, calling f only for the objects that
// match(const TMazeObject&) accepts. `match` must change nothing; the
// stretches between matches are then searched by FindInChain, much faster
// than a walk that calls out at every link. The links passed count against
// `budget` exactly as in WalkChain.
template <class Match, class F>
bool WalkMatches(Game& g, ObjRef head, size_t budget, Match&& match, F&& f) {
  ObjRef from = head;
  while (TMazeObject* o = FindInChain(g.objects, from, budget, match)) {
    if (!f(*o)) return false;
    from = o->next;
  }
  return true;
}

// The usual budget of a walk: every object of the pool once, plus room for
// the few objects that scripts may add during the walk.
inline size_t WalkBudget(const Game& g) { return 2 * g.objects.SlotCount() + 64; }

}  // namespace quorvex::rules
