// Shots: the one maker of a shot, and whom a shot is credited to.
//
// A shot carries its attribution in v1..v4, and so do the mine it may be laid
// as and the blast it becomes: the damage rules read it to decide whose kill,
// gold and friendly fire a hit is, and the kill message names the shooter
// from it.
#pragma once

#include <cstdint>

#include "core/world/groups.h"
#include "core/world/records.h"

namespace quorvex {

struct Game;

// v1 of a shot, mine or blast: the kind of the monster that fired it, or one
// of these.
inline constexpr int32_t FiredByPlayer = -1;  // also a campaign's own shot
inline constexpr int32_t FiredByTurret = -2;
inline constexpr int32_t SetOffByTouch = -3;  // a mine that something walked onto

// v3 of a shot, mine or blast that no player is credited with.
inline constexpr int32_t NoOwner = -1;

struct ShotOwner {
  int32_t shooter = FiredByPlayer;  // v1
  int32_t bonus = 0;                // v2: added to the damage of its blast
  int32_t player = NoOwner;         // v3: the slot of the player credited
  int32_t group = GroupFigure;      // v4: the group of what fired it
};

// The attribution of a player's own shot: his slot, and his strength as the
// bonus.
ShotOwner PlayersShot(const TPlayer& p);

// The attribution of a shot fired by `shooter`. A player's figure: the
// player's slot and his strength as the bonus (a figure without a player:
// nobody, no bonus). A turret: FiredByTurret, its v4 as the bonus, nobody.
// Anything else (a monster): its kind, no bonus, nobody.
ShotOwner ShooterOf(const TMazeObject& shooter);

// The attribution that a shot, mine or blast carries now.
ShotOwner CarriedBy(const TMazeObject& o);

// A new shot in flight: group 2, weapon `kind`, on level `lv` at (x, y),
// heading `dir`, attributed to `owner`; drawn on top (`up` 1) and moving
// (act_move); every other field as Create leaves it (mp = MapIndex). The
// caller links it into the chain, where it matters: the tick treats objects
// in chain order. It does not ask for room: callers that the object limit may
// refuse ask RoomForObject first.
TMazeObject& MakeShot(Game& g, int32_t kind, int32_t lv, int32_t x, int32_t y, int32_t dir,
                      const ShotOwner& owner);

}  // namespace quorvex
