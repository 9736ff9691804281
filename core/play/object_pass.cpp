#include "core/play/object_pass.h"

#include <algorithm>
#include <bitset>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/game/sound_listener.h"
#include "core/rules/damage.h"
#include "core/rules/explode.h"
#include "core/rules/obstacles.h"
#include "core/rules/rule_support.h"
#include "core/rules/shots.h"
#include "core/rules/touch.h"
#include "core/script/entry_points.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/tables.h"
#include "core/world/text.h"
#include "core/world/wrap.h"

namespace quorvex {
namespace {

// Calls f for each object of the level's chain standing at (x, y), other than
// `except`, in chain order. Rules called by f may link new objects; the walk
// sees those linked after the object it stands on. A chain a script made
// circular ends the walk after a bounded number of steps.
template <class F>
void ForEachAt(Game& g, const TMazeLevel& level, int x, int y, const TMazeObject* except, F&& f) {
  if (!g.objects.MayStandAt(x, y, except)) return;  // nothing there: the walk would meet nobody
  rules::WalkMatches(
      g, level.objects, rules::WalkBudget(g),
      [&, key = CellKey(x, y)](const TMazeObject& q) { return StandsAt(q, key) && &q != except; },
      [&](TMazeObject& q) {
        f(q);
        return true;
      });
}

// The steps one beam has made in this pass: a beam crosses the level within
// one tick, each step made by a new copy of it, so nothing else ends its walk
// but a step that fails. A teleport that sends the beam back onto its own
// path, or a direction outside 0..3 (which targets the beam's own cell),
// would let it go round for ever; a beam that is about to make a step it has
// already made (the same cell, the same direction) stops there as at a wall.
// A beam can thus make at most one step per cell and direction, 39 x 23 x 5.
class BeamPath {
 public:
  // Whether the beam piece `o` may step on: false when this step repeats one
  // of its beam's. A piece other than the copy that the last step made starts
  // a new beam.
  bool Step(const TMazeObject& o) {
    if (o.self != copy_) taken_.reset();
    const int direction = o.dir >= DirUp && o.dir <= DirLeft ? o.dir : InPlaceDirection;
    const size_t at = (static_cast<size_t>(o.y - 1) * LevelWidth + static_cast<size_t>(o.x - 1)) *
                          Directions +
                      static_cast<size_t>(direction);
    if (taken_.test(at)) return false;
    taken_.set(at);
    return true;
  }
  // The copy that goes on with the beam after a step.
  void GoesOn(const TMazeObject& copy) { copy_ = copy.self; }

 private:
  static constexpr int Directions = 5;  // four ways and the own cell
  std::bitset<LevelWidth * LevelHeight * Directions> taken_;
  ObjRef copy_;
};

bool IsBeam(const TMazeObject& o) { return o.t == GroupShot && o.s == WeaponBeam; }

int32_t Frames(const Game& g, int32_t t, int32_t s) {
  const TMazeType* type = FindType(*g.catalogue, t, s);
  return type != nullptr ? type->frames : 1;
}

// One step of o in o.dir (act_move). The rules may append cave levels to the
// map, so the level is looked up afresh after them.
void Move(Game& g, TMazeMaps& map, int32_t lv, TMazeObject& o, TMazeObject* prev,
          BeamPath& beam) {
  if (o.t == GroupFigure) {
    o.wait = 1;
  } else if (o.t == GroupMonster) {
    const MonsterRow* row = FindMonster(o.s);
    o.wait = row != nullptr ? row->move_delay : 0;
  } else {
    o.wait = 0;
  }

  const int x0 = o.x, y0 = o.y;
  int tx = x0, ty = y0;
  switch (o.dir) {
    case DirUp: --ty; break;
    case DirRight: ++tx; break;
    case DirDown: ++ty; break;
    case DirLeft: --tx; break;
    default: break;  // the own cell
  }

  auto cell = [&](int x, int y) { return CellAt(map.levels[lv], x, y); };
  // (A piece is treated only on the grid, so its cell has a place in the path.)
  const bool repeats = IsBeam(o) && !beam.Step(o);
  bool ok = !repeats && OnGrid(tx, ty) && !IsSubset(CellWall, cell(tx, ty));
  if (ok && o.player != nullptr && o.player->oxy < -4 && IsSubset(CellWater, cell(tx, ty))) {
    ok = false;
    static const std::string noAir = Cp1251FromUtf8("Не хватает кислорода для перемещения.");
    LogMessage(g, o.player, noAir);
  }

  if (o.t == GroupShot && o.s == WeaponMagicBolt) {
    // A magic bolt flies to its cell whatever stands there and bursts.
    ok = false;
    o.x = tx;
    o.y = ty;
    g.objects.Moved(o);
    Explode(g, o);
  } else if (ok) {
    // Leaving: the objects of the own cell may hold the mover back.
    // The same walk finds the first object of the target cell and how much of
    // the walk's budget is left there. Leaving moves and relinks nothing, so
    // entering meets the same objects of the target cell in the same order:
    // its walk starts at that object, with that budget, and is left out when
    // the cell holds nothing. This saves most of a walk of the whole chain
    // for every step of every mover.
    const auto atTarget = [&, key = CellKey(tx, ty)](const TMazeObject& q) {
      return StandsAt(q, key) && &q != &o;
    };
    // The pool's cell census spares most of these walks: a mover that nothing
    // can hold back, or that stands alone, walks the chain only when its
    // target cell holds an object that entering would meet, and stops at the
    // target's first object as the walk above would. (Hidden objects neither
    // hold back nor are entered; taken ones are not entered, burning blasts
    // aside.)
    TMazeObject* firstAtTarget = nullptr;
    size_t budget = rules::WalkBudget(g);
    const bool mayBeHeld =
        CanBeHeldBack(o) && g.objects.MayStandWithin(x0, y0, x0, y0, [&](const TMazeObject& q) {
          return &q != &o && q.act != act_hide;
        });
    const auto entered = [&](const TMazeObject& q) {
      return &q != &o && q.act != act_hide && (q.act != act_destroy || q.t == GroupBlast);
    };
    if (mayBeHeld) {
      rules::WalkChain(g, map.levels[lv].objects, budget, [&](TMazeObject& q) {
        if (&q != &o && q.x == x0 && q.y == y0 && q.act != act_hide) {
          ok = CanLeave(g, o, q, o.dir);
          if (!ok) return false;
        }
        if (firstAtTarget == nullptr && atTarget(q)) firstAtTarget = &q;
        if (firstAtTarget == nullptr) --budget;
        return true;
      });
    } else if (g.objects.MayStandWithin(tx, ty, tx, ty, entered)) {
      // Nothing holds this mover back: the walk only looks for the target.
      firstAtTarget = FindInChain(g.objects, map.levels[lv].objects, budget, atTarget);
      ++budget;  // the target's first object is met again by entering
    }
    // Entering: every object of the target cell hears of it; once one has
    // refused, the rest still run their commands but are not touched.
    if (ok && firstAtTarget != nullptr) {
      rules::WalkMatches(g, firstAtTarget->self, budget, atTarget, [&](TMazeObject& q) {
        if (q.act == act_hide || (q.act == act_destroy && q.t != GroupBlast)) return true;
        SetCanWalk(g, ok ? 1 : 0);
        if (o.t == GroupFigure && !q.cmd.empty()) {
          const std::string command = q.cmd;  // the command may rewrite q.cmd
          RunCommand(g, &o, &q, command);
        }
        if (ok) ok = (CanWalk(g) & 1) != 0;
        if (ok) ok = Touch(g, o, q, tx, ty);
        return true;
      });
    }
  }

  if (ok) {
    if (o.x == x0 && o.y == y0) {
      o.x = tx;
      o.y = ty;
      g.objects.Moved(o);
    }
    if (o.player != nullptr) {
      if (IsSubset(CellWater, cell(tx, ty))) {  // ok: the target is on the grid
        AddTo(o.player->oxy, -1);
      } else {
        o.player->oxy = std::max(o.player->oxy, 0);
      }
    }
  } else if (o.x == x0 || o.y == y0) {
    Explode(g, o);  // a stopped projectile goes off in its own cell
  }

  if (o.t == GroupShot && o.s == WeaponFlame) Explode(g, o);  // a flame burns every cell it crosses

  // The last piece of a beam trail vanishes when the beam stops. Only a
  // projectile is such a piece: a figure of character 5 that the stopped shot
  // has just killed stands there too, and must die as every figure does.
  if (!ok && prev != nullptr && prev->t == GroupShot && prev->act == act_destroy &&
      prev->s == WeaponBeam) {
    prev->x = 0;
    prev->y = 0;
    g.objects.Moved(*prev);
  }

  if (IsBeam(o) && o.act == act_move && ok && RoomForObject(g)) {
    // A beam crosses the level within one tick: the moving copy goes on and
    // is treated next, the object itself stays behind as a trail piece.
    // (In a game full of objects the piece itself goes on, a step a tick.)
    TMazeObject& c = CreateCopy(g, o);
    LinkAfter(o, c);
    beam.GoesOn(c);
    o.act = act_destroy;
    o.up = 1;
    o.wait = std::max(Frames(g, o.t, o.s) - 1, 0);
  }

  if (o.t == GroupShot && o.s == WeaponDynamite && o.act == act_move) {
    o.act = act_explosion;  // a thrown charge lies down and goes off later
    o.wait = 49;
    o.anim = 0;
  }
}

void Shoot(Game& g, int32_t lv, TMazeObject& o) {
  if (o.t == GroupFigure || o.t == GroupMonster) {
    int32_t k = o.w;
    if (k >= WeaponKinds) {
      k = WeaponBullet;
      o.w = WeaponBullet;
    }
    const WeaponRow* weapon = FindWeapon(k);
    if (weapon == nullptr) return;  // a kind below 0 fires nothing
    if (!RoomForObject(g)) return;  // a game full of objects: no shot, no ammunition spent
    if (o.t == GroupFigure) {
      if (o.player != nullptr) AddTo(o.player->w[k], -1);
    } else {
      AddTo(o.v5, 1);
    }
    o.wait = weapon->reload;
    TMazeObject& p = MakeShot(g, k, lv, o.x, o.y, o.dir, ShooterOf(o));
    if (k == WeaponMine) p.t = GroupMine;  // laid where it is fired
    LinkAfter(o, p);
    if (g.listener != nullptr) g.listener->Fired(p);
  } else if (o.t == GroupTurret) {
    for (int i = 0; i < 4; ++i) {
      const int64_t every = int64_t{o.V(i)} + 1;
      if (o.V(i) < 0 || g.TickCount % every != 0 || !RoomForObject(g)) continue;
      // A turret fires a mine's kind as a shot like any other.
      TMazeObject& p = MakeShot(g, o.s, lv, o.x, o.y, i, ShooterOf(o));
      LinkAfter(o, p);
      if (g.listener != nullptr) g.listener->Fired(p);
    }
  } else if (o.t == GroupCave) {
    const int64_t every = int64_t{o.v5} + 1;
    if (o.v5 >= 0 && Wrap(int64_t{g.TickCount} - o.w) % every == 0 && RoomForObject(g)) {
      TMazeObject& m = Create(g);
      m.lv = lv;
      m.t = GroupMonster;
      m.s = o.s;
      m.x = o.x;
      m.y = o.y;
      m.act = act_none;
      m.v0 = o.v0;
      m.v1 = o.v1;
      m.v2 = o.v2;
      m.v3 = o.v3;
      LinkAfter(o, m);
    }
  }
}

// Damage an obstacle deals to what stands in it when it switches on.
int32_t ObstacleHarm(int32_t kind) {
  switch (kind) {
    case ObstacleForceField:
    case ObstacleGate: return 100500;
    case ObstacleRedFog: return 1;
    case ObstacleBarrier:
    case ObstacleNet: return 3;
    default: return 0;
  }
}

void ObstacleCycle(Game& g, TMazeLevel& level, TMazeObject& o) {
  if (o.act == act_switch) {
    o.act = act_none;
    o.wait = Wrap(int64_t{o.v4} - 1);
    const int32_t harm = ObstacleHarm(o.s);
    if (harm == 0) return;
    ForEachAt(g, level, o.x, o.y, &o, [&](TMazeObject& q) {
      if (q.act != act_hide) TakeDamage(g, q, harm, o);
    });
  } else if (o.act == act_none && o.v3 > 0) {
    o.act = act_switch;
    o.wait = Wrap(int64_t{o.v3} - 1);
  }
}

void Treat(Game& g, TMazeMaps& map, int32_t lv, TMazeObject& o, TMazeObject* prev,
           BeamPath& beam) {
  // A monster of a kind outside the monster table neither walks nor shoots,
  // whatever a script orders it to do.
  const bool inert = o.t == GroupMonster && FindMonster(o.s) == nullptr;
  switch (o.act) {
    case act_move:
      if (!inert) Move(g, map, lv, o, prev, beam);
      break;
    case act_shoot:
      if (!inert) Shoot(g, lv, o);
      break;
    case act_explosion: Explode(g, o); break;
    case act_none:
    case act_switch:
      if (o.t == GroupObstacle) ObstacleCycle(g, map.levels[lv], o);
      break;
    default: break;  // 5, 7, 8: only the closing rules
  }
  // Closing rules.
  if (o.t == GroupMonster) AddTo(o.wait, o.v2);
  if (o.wait < 0) o.wait = 0;
  if (o.t != GroupShot && o.t != GroupObstacle && o.act != act_destroy) o.act = act_none;
}

// Objects made during a pass are treated in the same pass. The rules make few
// of them: shots, a blast's spreading fire, and the copies of a beam, which
// stops when its path repeats (at most 39 x 23 x 5 = 4485 steps). A script
// can make them without end, for instance with an object command that makes a
// new walker which walks into the same object again; so a pass meets at most
// this many objects that it did not find in the chain (twice the longest beam
// and more), and the objects after them wait for the next step. Each object
// met looks through the chain for what shares its cells, so the bound also
// keeps such a step within a second or so.
constexpr size_t MadeInOnePass = 10000;

}  // namespace

void ObjectPass(Game& g, int32_t lv) {
  TMazeMaps* map = CurrentMap(g);
  if (map == nullptr || lv < 0 || lv >= map->level_count()) return;
  const uint32_t pass = ++g.passCounter;
  // Every object that stood in the chain when the pass began is met once (a
  // ring that a script made ends where it closes); beyond those the walk meets
  // only what was made during the pass, and ends after MadeInOnePass of them.
  size_t budget = g.objects.LiveCount() + MadeInOnePass;

  BeamPath beam;
  TMazeObject* prev = nullptr;
  TMazeObject* o = g.objects.Get(map->levels[lv].objects);
  while (o != nullptr && o->passMark != pass && budget-- > 0) {
    o->passMark = pass;
    // Rules may append levels to the map: look the level up afresh.
    TMazeLevel& level = map->levels[lv];
    if (o->act == act_destroy && o->wait == 0) {
      if (o->player == nullptr) {
        const ObjRef next = o->next;
        if (prev != nullptr) {
          prev->next = next;
        } else {
          level.objects = next;
        }
        g.objects.Free(o->self);
        o = g.objects.Get(next);
        continue;
      }
      o->act = act_none;  // a respawned figure comes back to life
    } else if (o->wait > 0) {
      o->wait -= 1;
    } else if (o->wait == 0 && OnGrid(o->x, o->y) &&
               (o->act != act_none || o->t == GroupObstacle)) {
      Treat(g, *map, lv, *o, prev, beam);
    }
    prev = o;
    o = g.objects.Get(o->next);
  }
}

}  // namespace quorvex
