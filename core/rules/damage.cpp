// Damage, death and scoring: the one place where a figure loses armour or a
// monster loses health, where deaths are decided and kills credited.
#include "core/rules/damage.h"

#include "core/game/message_log.h"
#include "core/rules/rule_support.h"
#include "core/rules/shots.h"
#include "core/world/groups.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"

namespace quorvex {

using rules::AddTo;
using rules::Name;

namespace {

// A counter a4..a8 of a player grows by one, and everybody hears of the
// trophy: the item of group 26 whose kind is the counter's index.
void CountTrophy(Game& g, TPlayer& p, ItemKind counter) {
  AddTo(p.a[static_cast<size_t>(counter)], 1);
  static const std::string receives = Cp1251FromUtf8("%s получает %s!");
  LogMessage(g, nullptr,
             Format(receives.c_str(), p.name.c_str(), Name(g, GroupItem, counter).c_str()));
}

void DamageMonster(Game& g, TMazeObject& m, int32_t amount, TMazeObject& source) {
  // A monster kind without a row in the monster table takes damage as the
  // weakest kind, 0: no hit points of its own, so any damage kills it.
  const MonsterRow* found = FindMonster(m.s);
  const MonsterRow* row = found != nullptr ? found : &MonsterTable[0];
  const int32_t kind = m.s;

  AddTo(m.v4, amount);
  static const std::string takes = Cp1251FromUtf8("%s получает %d урона.");
  LogMessage(g, nullptr, Format(takes.c_str(), Name(g, GroupMonster, kind).c_str(), amount));
  if (m.v4 <= rules::Wrap(static_cast<int64_t>(row->hit_points) + m.v0)) return;

  const int32_t reward = rules::Wrap(static_cast<int64_t>(row->gold) + m.v3);
  if (reward >= 0 && source.v3 >= 0 && source.t != GroupObstacle) {
    if (TPlayer* owner = FindPlayer(g, source.v3)) {
      AddTo(owner->gold, reward);
      static const std::string gold = Cp1251FromUtf8("Получено %d золота.");
      LogMessage(g, owner, Format(gold.c_str(), reward));
    }
  }
  static const std::string dies = Cp1251FromUtf8("%s умирает.");
  LogMessage(g, nullptr, Format(dies.c_str(), Name(g, GroupMonster, kind).c_str()));

  // A quarter of the ammunition left (truncated toward zero) stays behind:
  // the monster's own object becomes the pickup.
  const int32_t drop = rules::Wrap(static_cast<int64_t>(row->ammunition) + m.v1 - m.v5) / 4;
  if (drop > 0 && row->weapon >= 0) {
    m.t = GroupAmmo;
    m.s = row->weapon;
    m.v0 = drop;
    m.act = act_none;
    m.anim = 0;
  } else {
    m.act = act_destroy;
  }
  m.wait = 0;
}

// The name that a kill message gives to whoever dealt the fatal damage.
std::string KillerName(Game& g, const TMazeObject& source) {
  if (source.v1 >= 0 && source.t != GroupObstacle) {
    return Name(g, GroupMonster, source.v1);  // a monster's shot
  }
  if (source.v3 >= 0 && source.t != GroupObstacle) {
    // a player's shot or mine
    if (const TPlayer* owner = FindPlayer(g, source.v3)) return owner->name;
  }
  // The mine, barrel or turret that caused a blast; otherwise the source
  // itself (an obstacle, say).
  if (source.t == GroupShot || source.t == GroupBlast) return Name(g, source.v4, source.s);
  return Name(g, source.t, source.s);
}

void DamageFigure(Game& g, TMazeObject& f, int32_t amount, TMazeObject& source) {
  TPlayer* p = f.player;
  if (p == nullptr) return;  // a figure made by a script without a player has no armour
  TPlayer* owner = source.v3 >= 0 ? FindPlayer(g, source.v3) : nullptr;

  const bool friendlyFire = (g.LastTick.flags & TickFriendlyFire) != 0;
  if (owner != nullptr && source.v1 < 0 && !friendlyFire && owner != p && owner->side == p->side) {
    amount = 0;
  }
  // A mine's blast (the guardians' included) never lowers a player's armour.
  if (source.s != WeaponMine) {
    AddTo(p->armor, -static_cast<int64_t>(amount));
    if (amount > 0) {
      static const std::string damage = Cp1251FromUtf8("Получено %d урона.");
      LogMessage(g, p, Format(damage.c_str(), amount));
    }
  }
  const bool ownSource = owner == p;
  if (!(p->armor < 0 || (ownSource && source.s == WeaponMagicBolt))) return;

  f.act = act_destroy;
  f.wait = 222;  // ticks until the figure is back in action
  p->killer = source.self;
  p->selected = 0;
  LogMessage(g, nullptr, KillerName(g, source) + " pwned " + p->name + "!");

  if (source.v3 < 0 || source.t == GroupObstacle || owner == nullptr) {
    CountTrophy(g, *p, ItemOtherDeath);
  } else if (!ownSource) {
    CountTrophy(g, *p, ItemDeathByPlayer);
    if (owner->side != p->side) CountTrophy(g, *owner, ItemKill);
  } else if (source.t != GroupShot && source.s != WeaponMagicBolt) {
    CountTrophy(g, *p, ItemSuicide);
  }
}

}  // namespace

void TakeDamage(Game& g, TMazeObject& victim, int32_t amount, TMazeObject& source) {
  // The owner has left (or never was): the source counts as ownerless, so
  // that no later step reads an empty slot. An obstacle's v3 is not an owner
  // but its time off when it blinks: it is left alone (every later step
  // already ignores v3 for obstacles), or the obstacle would stop blinking
  // the first time it hurt something.
  if (source.t != GroupObstacle && source.v3 >= 0 && FindPlayer(g, source.v3) == nullptr) {
    source.v3 = NoOwner;
  }
  if (victim.t == GroupMonster) {
    DamageMonster(g, victim, amount, source);
  } else if (victim.t == GroupFigure && victim.act != act_destroy) {
    DamageFigure(g, victim, amount, source);
  }
}

}  // namespace quorvex
