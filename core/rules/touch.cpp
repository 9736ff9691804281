// The rule book of meetings: what happens when a moving object steps into a
// cell where another object stands. The table is chosen by the mover's group
// (P a player figure, M a monster, J a projectile, N a moving mine, B a
// pushed box or barrel); then figures, monsters and projectiles meet the
// burning blasts and teleports.
#include "core/rules/touch.h"

#include <algorithm>

#include "core/game/message_log.h"
#include "core/rules/cave.h"
#include "core/rules/damage.h"
#include "core/rules/explode.h"
#include "core/rules/obstacles.h"
#include "core/rules/rule_support.h"
#include "core/rules/shots.h"
#include "core/rules/start.h"
#include "core/world/groups.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"

namespace quorvex {

using rules::AddTo;
using rules::Name;
using rules::Take;

namespace {

// A guardian contact spends at most this many guardians: each one is a blast
// that stays in the chain until the tick removes it, and a campaign may hand
// out any number of guardians.
constexpr int MaxGuardianBlasts = 1000;

// Where a figure arrives in a generated cave level.
constexpr int CaveArrivalX = 2;
constexpr int CaveArrivalY = 12;

std::string Msg(const char* utf8) { return Cp1251FromUtf8(utf8); }

// ---- Table P: a player figure ---------------------------------------------------

// Amounts of these pickups count at least 1 when the campaign left them 0.
bool CountsAtLeastOne(int32_t t) {
  return t == GroupMana || t == GroupGold || t == GroupTools || t == GroupOxygen ||
         t == GroupArmour || t == GroupInvisibility || t == GroupItem;
}

// Ammunition picked up for the first time goes to the weapon keys of the
// local player: every key whose kind has no ammunition left takes it.
void AssignWeaponKeys(Game& g, TPlayer& p, int32_t kind, int32_t before) {
  if (&p != g.LocalPlayer || before != 0) return;
  if (std::find(p.weapon_slots.begin(), p.weapon_slots.end(), kind) != p.weapon_slots.end()) return;
  for (int32_t& slot : p.weapon_slots) {
    // A key holding a kind outside the ammunition array keeps it.
    const int32_t* count = rules::Entry(p.w, slot);
    if (count != nullptr && *count == 0) slot = kind;
  }
}

bool PickUp(Game& g, TPlayer& p, TMazeObject& item) {
  // Ammunition, keys and items of a kind outside the player's arrays (1024
  // kinds) cannot be carried: they stay where they lie, untouched.
  int32_t* count = item.t == GroupAmmo   ? rules::Entry(p.w, item.s)
                   : item.t == GroupKey  ? rules::Entry(p.k, item.s)
                   : item.t == GroupItem ? rules::Entry(p.a, item.s)
                                         : nullptr;
  if ((item.t == GroupAmmo || item.t == GroupKey || item.t == GroupItem) && count == nullptr) {
    return true;
  }
  if (CountsAtLeastOne(item.t) && item.v0 == 0) item.v0 = 1;
  static const std::string ammo = Msg("Получено \"%s\" x%d.");
  static const std::string mana = Msg("Получено %d маны.");
  static const std::string gold = Msg("Получено %d золота.");
  static const std::string tools = Msg("Получено %d инструментов.");
  static const std::string oxygen = Msg("Получено %d кислорода.");
  static const std::string armour = Msg("Получено %d брони.");
  static const std::string invisibility = Msg("Получено %d секунд невидимости.");
  static const std::string key = Msg("Найден \"%s\".");
  static const std::string thing = Msg("Найден \"%s\"x%d.");
  std::string text;
  switch (item.t) {
    case GroupAmmo: {
      const int32_t before = *count;
      AddTo(*count, item.v0);
      text = Format(ammo.c_str(), Name(g, GroupAmmo, item.s).c_str(), item.v0);
      Take(item);
      LogMessage(g, &p, text);
      AssignWeaponKeys(g, p, item.s, before);
      return true;
    }
    case GroupMana: AddTo(p.mana, item.v0); text = Format(mana.c_str(), item.v0); break;
    case GroupGold: AddTo(p.gold, item.v0); text = Format(gold.c_str(), item.v0); break;
    case GroupTools: AddTo(p.def, item.v0); text = Format(tools.c_str(), item.v0); break;
    case GroupOxygen: AddTo(p.oxy, item.v0); text = Format(oxygen.c_str(), item.v0); break;
    case GroupArmour: AddTo(p.armor, item.v0); text = Format(armour.c_str(), item.v0); break;
    case GroupInvisibility:
      AddTo(p.invis, 25 * static_cast<int64_t>(item.v0));  // 25 ticks a second
      text = Format(invisibility.c_str(), item.v0);
      break;
    case GroupKey:
      AddTo(*count, 1);
      text = Format(key.c_str(), Name(g, GroupKey, item.s).c_str());
      break;
    default:  // GroupItem
      AddTo(*count, item.v0);
      text = Format(thing.c_str(), Name(g, GroupItem, item.s).c_str(), item.v0);
      break;
  }
  Take(item);
  LogMessage(g, &p, text);
  return true;
}

// Every requirement is announced, met or not; only when all are met is
// anything paid. The checkpoint stays and charges again on every entry.
bool Checkpoint(Game& g, TPlayer& p, const TMazeObject& cp) {
  struct Requirement {
    int32_t amount;
    int32_t* field;
    const char* text;
  };
  static const std::string texts[5] = {Msg("Требуется %d брони."), Msg("Требуется %d маны."),
                                       Msg("Требуется %d золота."),
                                       Msg("Требуется %d инструментов."),
                                       Msg("Требуется %d кислорода.")};
  const Requirement order[5] = {{cp.v2, &p.armor, texts[0].c_str()},
                                {cp.v1, &p.mana, texts[1].c_str()},
                                {cp.v0, &p.gold, texts[2].c_str()},
                                {cp.v3, &p.def, texts[3].c_str()},
                                {cp.v4, &p.oxy, texts[4].c_str()}};
  bool met = true;
  for (const Requirement& r : order) {
    if (r.amount == 0) continue;
    LogMessage(g, &p, Format(r.text, r.amount));
    if (*r.field < r.amount) met = false;
  }
  if (!met) return false;
  for (const Requirement& r : order) AddTo(*r.field, -static_cast<int64_t>(r.amount));
  static const std::string pass = Msg("КПП пропускает вас.");
  LogMessage(g, &p, pass);
  return true;
}

// A player steps onto a mine: with enough tools it is disarmed and becomes
// one unit of ammunition of its kind, otherwise it goes off under him.
bool Mine(Game& g, TPlayer& p, TMazeObject& mine) {
  if (mine.v0 >= 0 && mine.v0 <= p.def) {
    AddTo(p.def, -static_cast<int64_t>(mine.v0));
    static const std::string disarmed = Msg("Мина обезврежена! Потрачено %d инструментов.");
    LogMessage(g, &p, Format(disarmed.c_str(), mine.v0));
    // A mine kind outside the ammunition array is disarmed for nothing.
    if (int32_t* count = rules::Entry(p.w, mine.s)) AddTo(*count, 1);
    Take(mine);
  } else {
    static const std::string epic = Msg("%s эпично взрывается.");
    LogMessage(g, &p, Format(epic.c_str(), Name(g, GroupMine, mine.s).c_str()));
    mine.v1 = SetOffByTouch;
    mine.v3 = NoOwner;
    mine.v4 = GroupMine;
    mine.dir = InPlaceDirection;
    mine.act = act_explosion;
  }
  return true;
}

bool Door(Game& g, TPlayer& p, TMazeObject& door) {
  // A door kind outside the key array has no key that could open it.
  int32_t* keys = rules::Entry(p.k, door.s);
  if (keys != nullptr && *keys >= 1) {
    static const std::string open = Msg("%s открыт.");
    LogMessage(g, &p, Format(open.c_str(), Name(g, GroupDoor, door.s).c_str()));
    AddTo(*keys, -1);
    Take(door);
    return true;
  }
  static const std::string needKey = Msg("Чтобы пройти, нужен \"%s\".");
  LogMessage(g, &p, Format(needKey.c_str(), Name(g, GroupKey, door.s).c_str()));
  return false;
}

// A second wand is exchanged for the one held: the object on the floor then
// stands for the dropped wand.
bool Wand(Game& g, TPlayer& p, TMazeObject& wand) {
  static const std::string received = Msg("Получен \"%s\".");
  LogMessage(g, &p, Format(received.c_str(), Name(g, GroupWand, wand.s).c_str()));
  if (p.wand_type == -1) {
    p.wand_type = wand.s;
    p.regen = wand.v0;
    for (int i = 1; i <= 5; ++i) p.Wand(i) = wand.V(i);
    Take(wand);
    return true;
  }
  static const std::string dropped = Msg("\"%s\" выброшен.");
  LogMessage(g, &p, Format(dropped.c_str(), Name(g, GroupWand, p.wand_type).c_str()));
  std::swap(p.wand_type, wand.s);
  std::swap(p.regen, wand.v0);
  for (int i = 1; i <= 5; ++i) std::swap(p.Wand(i), wand.V(i));
  return true;
}

// Groups that make a passage's destination cell on another level occupied.
bool OccupiesDestination(int32_t t) {
  return t == GroupFigure || t == GroupMonster || t == GroupBox || t == GroupDoor ||
         t == GroupPowderBarrel || t == GroupIronBarrel || t == GroupWoodenBarrel;
}

bool Passage(Game& g, TPlayer& p, TMazeObject& mover, const TMazeObject& passage, int x, int y) {
  int32_t tx = x;
  int32_t ty = y;
  if (passage.v1 >= 1 && passage.v1 <= LevelWidth) tx = passage.v1;
  if (passage.v2 >= 1 && passage.v2 <= LevelHeight) ty = passage.v2;
  int64_t destination = passage.v0 == -1   ? static_cast<int64_t>(mover.lv) - 1
                        : passage.v0 == -2 ? static_cast<int64_t>(mover.lv) + 1
                                           : passage.v0;
  if (FindLevel(g, mover.mp, destination) == nullptr) destination = mover.lv;
  if (destination != mover.lv) {
    bool occupied = false;
    rules::WalkChain(g, FindLevel(g, mover.mp, destination)->objects, rules::WalkBudget(g),
                     [&](const TMazeObject& o) {
                       occupied = o.x == tx && o.y == ty && o.act != act_hide &&
                                  OccupiesDestination(o.t);
                       return !occupied;
                     });
    if (occupied) {
      destination = mover.lv;
      tx = x;
      ty = y;
    }
  }
  mover.x = tx;
  mover.y = ty;
  g.objects.Moved(mover);
  if (destination != mover.lv) ContinueGame(g, p.index, static_cast<int32_t>(destination));
  return false;
}

bool CaveEntrance(Game& g, TPlayer& p, TMazeObject& mover, TMazeObject& entrance) {
  if (entrance.v4 < 0) return false;  // sealed
  TMazeMaps* map = mover.mp >= 0 && mover.mp < static_cast<int32_t>(g.Maps.size())
                       ? &g.Maps[static_cast<size_t>(mover.mp)]
                       : nullptr;
  if (map == nullptr) return false;
  if (entrance.dir == 0) {
    // The first entry makes the cave: a new level at the end of the map.
    const int32_t n = map->level_count();
    map->levels.emplace_back();
    const TMazeObject* figure = g.objects.Get(p.obj);
    if (figure == nullptr) figure = &mover;
    BuildCaveLevel(g, mover.mp, n, mover.lv, entrance, figure->x, figure->y);
    entrance.dir = n;
  }
  const int32_t destination = entrance.act == act_destroy ? mover.lv : entrance.dir;
  // An entrance whose level index a script has pointed outside the map
  // leads nowhere: it refuses like a sealed one.
  if (FindLevel(g, mover.mp, destination) == nullptr) return false;
  mover.x = CaveArrivalX;
  mover.y = CaveArrivalY;
  g.objects.Moved(mover);
  if (destination != mover.lv) {
    static const std::string enter = Msg("Вы входите в ");
    LogMessage(g, &p, enter + Name(g, GroupCave, entrance.s));
    ContinueGame(g, p.index, destination);
  }
  return false;
}

bool MapGoal(Game& g, TPlayer& p, const TMazeObject& goal) {
  static const std::string receives = Msg("%s получает %s!");
  AddTo(p.a[ItemWin], 1);
  LogMessage(g, nullptr,
             Format(receives.c_str(), p.name.c_str(), Name(g, GroupItem, ItemWin).c_str()));

  const int32_t mapCount = static_cast<int32_t>(g.Maps.size());
  if (g.MapIndex == mapCount - 1 && g.Players.size() == 1) {
    g.host->StopGameTimer();
    g.host->CloseClientConnection();
    static const std::string done = Msg("Quorvex v0.15: Кампания пройдена!");
    g.host->SetCaption(done);
    return true;
  }
  g.MapIndex = g.MapIndex >= 0 && g.MapIndex < mapCount - 1 ? g.MapIndex + 1 : 0;
  for (const auto& player : g.Players) {
    if (!player) continue;
    TPlayer& q = *player;
    if (goal.v0 == 1) q.w.fill(0);
    if (goal.v1 == 1) {
      q.regen = 0;
      q.invis = 0;
      q.mana = 0;
      for (int i = 1; i <= 5; ++i) q.Wand(i) = 0;  // zero, not "empty"
      q.wand_type = -1;
    }
    if (goal.v2 == 1) {
      q.armor = 0;
      q.def = 0;
      q.gold = 0;
      q.oxy = 0;
      q.k.fill(0);
    }
    if (goal.v3 == 1) q.a.fill(0);
  }
  ContinueGame(g, p.index, -1);
  return false;
}

// Targets whose rule reads or writes the player's record; a figure made by a
// script without a player is stopped by them.
bool NeedsPlayer(int32_t t) {
  switch (t) {
    case GroupCave: case GroupAmmo: case GroupMana: case GroupGold: case GroupCheckpoint:
    case GroupTools: case GroupMine: case GroupOxygen: case GroupArmour: case GroupInvisibility:
    case GroupWand: case GroupPassage: case GroupDoor: case GroupKey: case GroupMapGoal:
    case GroupItem:
      return true;
    default:
      return false;
  }
}

bool TableP(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y) {
  TPlayer* p = mover.player;
  if (p == nullptr && NeedsPlayer(target.t)) return false;
  switch (target.t) {
    case GroupFigure: case GroupMonster: case GroupTurret:
      return false;
    case GroupShot:
      Explode(g, target);
      return true;
    case GroupCave:
      return CaveEntrance(g, *p, mover, target);
    case GroupAmmo: case GroupMana: case GroupGold: case GroupTools: case GroupOxygen:
    case GroupArmour: case GroupInvisibility: case GroupKey: case GroupItem:
      return PickUp(g, *p, target);
    case GroupCheckpoint:
      return Checkpoint(g, *p, target);
    case GroupMine:
      return Mine(g, *p, target);
    case GroupBox: case GroupPowderBarrel: case GroupIronBarrel: case GroupWoodenBarrel:
      return Push(g, mover, target, x, y);
    case GroupObstacle:
      return ObstacleRule(g, mover, target, x, y, true);
    case GroupSwitch:
      return ThrowSwitch(g, mover, target);
    case GroupWand:
      return Wand(g, *p, target);
    case GroupPassage:
      return Passage(g, *p, mover, target, x, y);
    case GroupDoor:
      return Door(g, *p, target);
    case GroupMapGoal:
      return MapGoal(g, *p, target);
    default:
      return true;
  }
}

// ---- Table M: a monster ----------------------------------------------------------

// The monster reaches a player figure: the player's guardians blast it one
// by one; if it survives them, the player dies without his armour being
// asked.
void MonsterReachesPlayer(Game& g, TMazeObject& monster, TMazeObject& figure) {
  TPlayer* p = figure.player;
  if (p == nullptr) return;  // a figure without a player has nothing to lose
  if (FindMonster(monster.s) == nullptr) return;  // a kind outside the table harms nobody
  int spent = 0;
  // A monster that the blasts killed is destroyed, or has become the
  // ammunition it drops: either way it is no longer a monster that could
  // kill the player.
  auto alive = [&] { return monster.t == GroupMonster && monster.act != act_destroy; };
  while (p->a[ItemGuardian] >= 1 && alive() && spent < MaxGuardianBlasts) {
    // The player's own shot, gone off at once where he stands.
    TMazeObject& blast =
        MakeShot(g, WeaponMine, figure.lv, figure.x, figure.y, InPlaceDirection, PlayersShot(*p));
    blast.v0 = 4;
    LinkAfter(monster, blast);
    Explode(g, blast);
    AddTo(p->a[ItemGuardian], -1);
    ++spent;
  }
  if (spent > 0) {
    static const std::string used = Msg("Израсходовано %d хранителей.");
    LogMessage(g, p, Format(used.c_str(), spent));
  }
  if (!alive()) return;

  figure.act = act_destroy;
  figure.wait = 222;  // ticks until the figure is back in action
  LogMessage(g, nullptr, Name(g, GroupMonster, monster.s) + " pwned " + p->name + "!");
  AddTo(p->a[ItemOtherDeath], 1);
  static const std::string receives = Msg("%s получает %s!");
  LogMessage(g, nullptr,
             Format(receives.c_str(), p->name.c_str(), Name(g, GroupItem, ItemOtherDeath).c_str()));
}

bool TableM(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y) {
  switch (target.t) {
    case GroupFigure:
      MonsterReachesPlayer(g, mover, target);
      return true;
    case GroupMonster:
      return false;
    case GroupShot:
      Explode(g, target);
      return true;
    case GroupMine:
      target.v1 = SetOffByTouch;
      target.v4 = GroupMine;
      target.act = act_explosion;
      return true;
    case GroupObstacle:
      return ObstacleRule(g, mover, target, x, y, false);
    default:
      return true;
  }
}

// ---- Table J: a projectile -------------------------------------------------------

bool Explosive(int32_t kind) {
  const WeaponRow* row = FindWeapon(kind);  // a kind without a row is not explosive
  return row != nullptr && row->explosive != 0;
}

// A hit explodes the projectile on the target's cell.
bool Hit(Game& g, TMazeObject& projectile, int x, int y) {
  projectile.x = x;
  projectile.y = y;
  g.objects.Moved(projectile);
  Explode(g, projectile);
  return true;
}

// A force field that is on stops projectiles and moving mines.
bool ClosedForceField(const TMazeObject& o) {
  return o.act != act_switch && o.s == ObstacleForceField;
}

bool TableJ(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y) {
  switch (target.t) {
    case GroupFigure: case GroupMonster: case GroupCave: case GroupCheckpoint: case GroupBox:
    case GroupMapGoal: case GroupPowderBarrel: case GroupIronBarrel: case GroupWoodenBarrel:
    case GroupFragile:
      return Hit(g, mover, x, y);
    case GroupShot:
      if (Explosive(mover.s) || Explosive(target.s)) return Hit(g, mover, x, y);
      return true;
    case GroupTurret: case GroupSwitch: case GroupDoor:
      return false;
    case GroupObstacle:
      return !ClosedForceField(target);
    default:
      return true;
  }
}

// ---- Table N: a moving mine ------------------------------------------------------

bool TableN(const TMazeObject& target) {
  switch (target.t) {
    case GroupTurret: case GroupBox: case GroupSwitch: case GroupDecoration: case GroupDoor:
    case GroupIronBarrel:
      return false;
    case GroupObstacle:
      return !ClosedForceField(target);
    default:
      return true;
  }
}

// ---- Table B: a pushed box or barrel ---------------------------------------------

bool TableB(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y) {
  switch (target.t) {
    case GroupFigure: case GroupMonster: case GroupShot: case GroupTurret: case GroupCave:
    case GroupCheckpoint: case GroupBox: case GroupSwitch: case GroupTeleport: case GroupDecoration:
    case GroupPassage: case GroupDoor: case GroupMapGoal: case GroupPowderBarrel:
    case GroupIronBarrel: case GroupWoodenBarrel: case GroupFragile: case GroupStatue:
    case GroupThicket:
      return false;
    case GroupMine:
      target.act = act_explosion;
      target.v4 = GroupMine;
      return true;
    case GroupObstacle:
      return ObstacleRule(g, mover, target, x, y, false);
    default:
      return true;
  }
}

// ---- After-rules -----------------------------------------------------------------

// The cell a teleport sends to: its own target cell if it names one,
// otherwise the partner teleport of the same kind (the next one after it in
// the chain, else the first visible one before it), otherwise its own cell.
void TeleportDestination(Game& g, const TMazeObject& teleport, int x, int y, int32_t& tx,
                         int32_t& ty) {
  tx = x;
  ty = y;
  if (teleport.v0 >= 1 && teleport.v0 <= LevelWidth && teleport.v1 >= 1 &&
      teleport.v1 <= LevelHeight) {
    tx = teleport.v0;
    ty = teleport.v1;
    return;
  }
  const TMazeObject* partner = nullptr;
  rules::WalkChain(g, teleport.next, rules::WalkBudget(g), [&](const TMazeObject& o) {
    if (&o == &teleport) return false;  // a ring back to the teleport itself
    if (o.t == GroupTeleport && o.s == teleport.s) partner = &o;
    return partner == nullptr;
  });
  if (partner == nullptr) {
    if (TMazeLevel* level = rules::LevelOf(g, teleport)) {
      rules::WalkChain(g, level->objects, rules::WalkBudget(g), [&](const TMazeObject& o) {
        if (&o == &teleport) return false;
        if (o.t == GroupTeleport && o.s == teleport.s && o.act != act_hide) partner = &o;
        return partner == nullptr;
      });
    }
  }
  if (partner != nullptr) {
    tx = partner->x;
    ty = partner->y;
  }
}

bool AfterRules(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y, bool result) {
  if (target.t == GroupBlast && target.s == WeaponFlame) {
    // Walking into fire burns: v2 + the fire's damage - 1.
    const int64_t burn = static_cast<int64_t>(target.v2) + WeaponTable[WeaponFlame].damage - 1;
    TakeDamage(g, mover, rules::Wrap(burn), target);
  }
  if (target.t == GroupTeleport) {
    int32_t tx = x;
    int32_t ty = y;
    TeleportDestination(g, target, x, y, tx, ty);
    mover.x = tx;
    mover.y = ty;
    g.objects.Moved(mover);
    result = true;
    if (target.v2 >= 0) mover.dir = target.v2 % 4;
  }
  return result;
}

}  // namespace

bool Touch(Game& g, TMazeObject& mover, TMazeObject& target, int x, int y) {
  bool result = true;
  switch (mover.t) {
    case GroupFigure: result = TableP(g, mover, target, x, y); break;
    case GroupMonster: result = TableM(g, mover, target, x, y); break;
    case GroupShot: result = TableJ(g, mover, target, x, y); break;
    case GroupMine: result = TableN(target); break;
    case GroupBox: case GroupPowderBarrel: case GroupIronBarrel: case GroupWoodenBarrel:
      result = TableB(g, mover, target, x, y);
      break;
    default: break;
  }
  // A projectile that exploded above has become a blast and is past these.
  if (mover.t == GroupFigure || mover.t == GroupMonster || mover.t == GroupShot) {
    result = AfterRules(g, mover, target, x, y, result);
  }
  return result;
}

}  // namespace quorvex
