// Explosions and chain reactions. A projectile, mine or explosive barrel
// becomes a blast on its own cell and the blast is applied to everything
// within its radius, in chain order.
#include "core/rules/explode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game/create.h"
#include "core/game/message_log.h"
#include "core/game/sound_listener.h"
#include "core/rules/damage.h"
#include "core/rules/rule_support.h"
#include "core/rules/shots.h"
#include "core/script/entry_points.h"
#include "core/world/groups.h"
#include "core/world/tables.h"

namespace quorvex {

using rules::Name;

namespace {

// Chains through projectiles run at once, depth first. Each explosion
// destroys its own object, so a chain could only run away if OnDamage
// scripts kept making new projectiles inside the blasts; past this depth a
// projectile set off by a blast is left armed (act_explosion, no wait) and
// the tick explodes it at its next treatment instead.
constexpr int MaxChainDepth = 256;

// Frames of the blast picture of kind s; a kind the catalogue lacks counts
// as one frame, so its blast is removed at the tick's next pass instead of
// lingering with a negative wait.
int32_t BlastFrames(const Game& g, int32_t s) {
  const TMazeType* type = FindType(*g.catalogue, GroupBlast, s);
  return type != nullptr ? type->frames : 1;
}

// The fire of a flame's blast moves on: a new flame on the same cell with
// one less bonus, linked second in the level's chain. A mine's or barrel's
// fire has no way to go and burns in place.
void SpreadFire(Game& g, const TMazeObject& self) {
  ShotOwner owner = CarriedBy(self);
  owner.bonus = self.v2 - 1;  // self.v2 >= -1 here
  const int32_t dir = self.t == GroupShot ? self.dir : InPlaceDirection;
  TMazeObject& fire = MakeShot(g, WeaponFlame, self.lv, self.x, self.y, dir, owner);
  fire.up = 0;  // drawn beneath, as any new object, until it burns
  fire.v0 = self.v0;
  fire.v5 = self.v5;
  TMazeLevel* level = rules::LevelOf(g, self);
  if (level == nullptr) return;  // nowhere to link it: the pool keeps it unlinked
  if (TMazeObject* head = g.objects.Get(level->objects)) {
    LinkAfter(*head, fire);
  } else {
    LinkAtHead(level->objects, fire);
  }
}

// The solid pieces that a dynamite blast shatters on its own cell.
bool Shatters(const TMazeObject& m) {
  switch (m.t) {
    case GroupCave: return m.v4 < 0;       // a sealed entrance
    case GroupDoor: return m.v0 == 1;      // a weak door
    case GroupObstacle: return m.v0 != 1;  // an unprotected obstacle
    case GroupBox: return m.s != BoxSafe;
    case GroupMapGoal: return m.v5 != 1;
    case GroupCheckpoint: return m.v5 != 1;
    case GroupMonster: case GroupTurret: case GroupSwitch: case GroupTeleport: case GroupDecoration:
    case GroupIronBarrel: case GroupWoodenBarrel: case GroupFragile: case GroupStatue:
    case GroupThicket:
      return true;
    default: return false;
  }
}

void ExplodeAt(Game& g, TMazeObject& self, int depth);

// How far a blast of one kind reaches: its radius, and the half side of the
// square of cells around the blast that holds every cell within the radius.
struct BlastReach {
  double radius;
  int64_t square;  // the radius rounded down: a whole number of cells lies
                   // beyond the radius exactly when it lies beyond this
  uint64_t side;   // 2 * square: the square's side less one
};

static_assert(std::all_of(WeaponTable.begin(), WeaponTable.end(), [](const WeaponRow& r) { return r.radius >= 0; }),
              "a blast's square needs a radius of at least 0");

BlastReach ReachOf(const WeaponRow& row) {
  const auto square = static_cast<int64_t>(std::floor(row.radius));
  return {row.radius, square, static_cast<uint64_t>(2 * square)};
}

// Whether m lies in the square of cells around the blast self that holds its
// reach. The distance is never less than the larger of |dx| and |dy| (in
// floating point too: the rounded root of a rounded square gives the number
// back, and adding the other square cannot lower it), so an object outside
// the square is out of reach; most of the level is, and it is turned away
// with whole numbers before the square root.
// (Each side is one unsigned comparison: -square <= d <= square is
// d + square <= 2 * square with d + square taken as unsigned.)
bool InSquare(const TMazeObject& self, const TMazeObject& m, const BlastReach& reach) {
  const auto within = [&](int32_t a, int32_t b) {
    return static_cast<uint64_t>(int64_t{a} - b + reach.square) <= reach.side;
  };
  return within(m.x, self.x) && within(m.y, self.y);
}

// Whether a blast `self` that meets object m may change anything (a
// superset of what Affect below changes; unmet objects change nothing).
bool Matters(const TMazeObject& self, const TMazeObject& m) {
  if (m.act == act_hide || m.act == act_destroy) return false;  // not met at all
  if (!m.OnDamage.empty() || self.s == WeaponDynamite) return true;
  switch (m.t) {
    case GroupFigure: case GroupMonster: case GroupBox: case GroupPowderBarrel: return true;
    case GroupShot: return m.s != WeaponFlame;
    default: return false;
  }
}

// The blast `self` (damage e) meets object m within its radius.
void Affect(Game& g, TMazeObject& self, int32_t e, TMazeObject& m, int depth) {
  if (!m.OnDamage.empty()) {
    // A copy: the script may rewrite the text it runs from.
    const std::string text = m.OnDamage;
    RunCommand(g, &self, &m, text);
  }
  switch (m.t) {
    case GroupFigure:
    case GroupMonster:
      TakeDamage(g, m, e, self);
      break;
    case GroupShot:
      // Chain reaction; flames are not set off.
      if (m.s != WeaponFlame) {
        if (depth < MaxChainDepth) {
          ExplodeAt(g, m, depth + 1);
        } else if (m.act != act_destroy && (m.s != WeaponDynamite || m.act == act_explosion)) {
          m.act = act_explosion;
          m.wait = 0;
        }
      }
      break;
    case GroupBox:
      if (e > 0 && m.s == BoxFragile) rules::Take(m);
      break;
    case GroupPowderBarrel:
      // Armed: it explodes when the wait has run out, keeping the attribution.
      m.act = act_explosion;
      m.v0 = 4;
      m.v1 = self.v1;
      m.v3 = self.v3;
      m.wait = 2;
      break;
    default:
      break;  // mines and everything else are not affected by the blast itself
  }

  if (self.s != WeaponDynamite || m.act == act_destroy || Distance(self, m) >= 0.01) return;
  // Demolition on the blast's own cell.
  if (m.t == GroupFigure) {
    TakeDamage(g, m, 100, self);
  } else if (Shatters(m)) {
    rules::Take(m);
    static const std::string shatters = Cp1251FromUtf8("%s разлетается на куски.");
    LogMessage(g, nullptr, Format(shatters.c_str(), Name(g, m.t, m.s).c_str()));
  } else if (m.t == GroupMine) {
    m.act = act_explosion;
    m.v0 = 4;
    m.v1 = self.v1;
    m.wait = 2;
    static const std::string explodes = Cp1251FromUtf8("%s взрывается.");
    LogMessage(g, nullptr, Format(explodes.c_str(), Name(g, GroupMine, m.s).c_str()));
  }
}

void ExplodeAt(Game& g, TMazeObject& self, int depth) {
  if (self.t != GroupShot && self.t != GroupMine && self.t != GroupPowderBarrel) return;
  if (self.act == act_destroy) return;  // already exploded
  if ((self.t == GroupMine || self.s == WeaponDynamite) && self.act != act_explosion) return;

  if (self.s == WeaponFlame && self.v2 >= -1 && RoomForObject(g)) SpreadFire(g, self);
  if (self.t == GroupMine || self.t == GroupPowderBarrel) self.v4 = self.t;

  self.t = GroupBlast;
  self.up = 1;
  self.act = act_destroy;
  self.anim = 0;
  self.wait = BlastFrames(g, self.s) - 1;
  if (self.s == WeaponFlame) {
    self.wait = std::max(self.wait, rules::Wrap(static_cast<int64_t>(self.v2) + 4));
  }
  if (g.listener != nullptr) g.listener->Blasted(self);

  // A kind without a row in the weapon table explodes harmlessly: its blast
  // has no damage and reaches nothing.
  const WeaponRow* row = FindWeapon(self.s);
  if (row == nullptr) return;
  int32_t e = row->damage;
  if (e > 0) e = std::max(rules::Wrap(static_cast<int64_t>(e) + self.v2), 1);

  TMazeLevel* level = rules::LevelOf(g, self);
  if (level == nullptr) return;
  // Scripts run by OnDamage may change the blast and the chain; the blast
  // goes on along the chain as it then stands, with the radius of the kind
  // it then has. (Only those scripts can change the kind, so the radius is
  // looked up again after each object the blast affects, not at every link.)
  const WeaponRow* now = row;
  BlastReach reach = ReachOf(*row);
  // A blast that reaches nothing it would change (a shot gone off against a
  // wall, a flame beside its own fire and the blasts it left behind) is done
  // without a walk: the walk would change nothing either.
  if (!g.objects.MayStandWithin(int64_t{self.x} - reach.square, int64_t{self.y} - reach.square,
                                int64_t{self.x} + reach.square, int64_t{self.y} + reach.square,
                                [&](const TMazeObject& m) { return Matters(self, m); })) {
    return;
  }
  rules::WalkMatches(
      g, level->objects, rules::WalkBudget(g),
      [&](const TMazeObject& m) {
        // The square first: it turns away most of the chain.
        return InSquare(self, m, reach) && now != nullptr && m.act != act_hide && m.act != act_destroy;
      },
      [&](TMazeObject& m) {
        if (Distance(self, m) <= reach.radius) {
          Affect(g, self, e, m, depth);
          now = FindWeapon(self.s);
          if (now != nullptr) reach = ReachOf(*now);
        }
        return true;
      });
}

}  // namespace

void Explode(Game& g, TMazeObject& self) { ExplodeAt(g, self, 0); }

}  // namespace quorvex
