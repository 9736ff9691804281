/*
 * Packs who fired into a ShotOwner, which MakeShot stamps into v1 to v4 of a new shot and
 * CarriedBy reads back.
 */
#include "core/rules/shots.h"

#include "core/game/create.h"
#include "core/world/player_items.h"
#include "core/world/wrap.h"

namespace quorvex {

ShotOwner PlayersShot(const TPlayer& p) {
  ShotOwner owner;
  owner.bonus = Wrap(Strength(p));
  owner.player = p.index;
  return owner;
}

ShotOwner ShooterOf(const TMazeObject& shooter) {
  ShotOwner owner;
  if (shooter.t == GroupFigure) {
    if (shooter.player != nullptr) owner = PlayersShot(*shooter.player);
  } else if (shooter.t == GroupTurret) {
    owner.shooter = FiredByTurret;
    // In a turret v4 is the bonus, while in a shot v4 is the firing group, so CarriedBy would
    // misread a turret.
    owner.bonus = shooter.v4;
  } else {
    owner.shooter = shooter.s;
  }
  owner.group = shooter.t;
  return owner;
}

// Filled by position: all four fields are int32_t, so reordering ShotOwner would silently swap
// values.
ShotOwner CarriedBy(const TMazeObject& o) { return {o.v1, o.v2, o.v3, o.v4}; }

TMazeObject& MakeShot(Game& g, int32_t kind, int32_t lv, int32_t x, int32_t y, int32_t dir,
                      const ShotOwner& owner) {
  TMazeObject& shot = Create(g);
  shot.t = GroupShot;
  shot.s = kind;
  shot.lv = lv;
  shot.x = x;
  shot.y = y;
  shot.dir = dir;
  shot.v1 = owner.shooter;
  shot.v2 = owner.bonus;
  shot.v3 = owner.player;
  shot.v4 = owner.group;
  shot.up = 1;
  shot.act = act_move;
  return shot;
}

}  // namespace quorvex
