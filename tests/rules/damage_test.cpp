// Damage, death and scoring: monsters' hit points, rewards and drops;
// players' armour, friendly fire, kill messages and the trophy counters.
#include "core/rules/damage.h"

#include <cstdint>

#include "core/world/groups.h"
#include "core/world/tables.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// The blast of a player's (owner >= 0), a monster's (monsterKind >= 0) or
// nobody's shot of weapon kind `kind`.
TMazeObject& Blast(RulesWorld& w, int kind, int owner, int monsterKind = -1, int fromGroup = 0) {
  // The cell is away from the victims at (5, 5), which does not matter here: TakeDamage is handed
  // its source directly, so these tests need no blast radius.
  TMazeObject& b = w.Place(GroupBlast, kind, 20, 20);
  b.act = act_destroy;
  // A player's shot carries v1 = -1 and its owner's slot in v3; a monster's carries its kind in v1
  // and -1 in v3. With the default arguments and a negative owner both are -1, and the blast is
  // nobody's.
  b.v1 = owner >= 0 ? -1 : monsterKind;
  b.v3 = owner;
  b.v4 = fromGroup;
  return b;
}

// v4 accumulates the damage taken and is weighed against the row's hit points plus v0. Kind 2 has
// 11, so a total of 11 is survived and 12 kills; with v0 = 3 the limit moves to 14 and 15 is the
// first fatal total.
TEST(DamageMonster, DiesWhenDamageTakenExceedsItsHitPoints) {
  const struct {
    int kind;
    int32_t extra, before, amount;
    bool dies;
  } cases[] = {
      {0, 0, 0, 1, true},   {0, 0, 0, 0, false},  {2, 0, 0, 11, false},
      {2, 0, 11, 1, true},  {2, 3, 0, 14, false}, {2, 3, 0, 15, true},
      {1, 0, 5, -4, false},  // negative damage heals
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " v0 " << c.extra << " taken "
                                      << c.before << " + " << c.amount);
    RulesWorld w;
    TMazeObject& m = w.Place(GroupMonster, c.kind, 5, 5);
    m.v0 = c.extra;
    m.v4 = c.before;
    TMazeObject& source = Blast(w, 0, -1);
    TakeDamage(w.g, m, c.amount, source);
    // The sum is kept as it is, even on death: 11 + 1 leaves 12, and healing 5 by 4 leaves 1.
    EXPECT_EQ(m.v4, c.before + c.amount);
    EXPECT_EQ(m.act, c.dies ? act_destroy : act_none);
  }
}

// The count is the row's ammunition plus v1 minus v5, divided by 4. Kind 3 brings 32, so v1 = 10
// with v5 = 2 gives 40 / 4 = 10, while v1 = -40 gives -8 / 4 = -2. Only a positive quotient from a
// kind with a weapon becomes a drop.
TEST(DamageMonster, AQuarterOfTheAmmunitionLeftIsDropped) {
  const struct {
    int kind;
    int32_t extraAmmo, fired;
    bool drops;
    int32_t count;
  } cases[] = {
      {3, 0, 4, true, 7},      // (32 - 4) div 4
      {3, 0, 29, false, 0},    // 3 div 4 = 0
      {3, -40, 0, false, 0},   // negative: truncated toward zero, nothing
      {3, 10, 2, true, 10},
      {2, 40, 0, true, 10},    // rockets
      {0, 40, 0, false, 0},    // a kind without a weapon
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " v1 " << c.extraAmmo << " v5 "
                                      << c.fired);
    RulesWorld w;
    TMazeObject& m = w.Place(GroupMonster, c.kind, 5, 5);
    m.v1 = c.extraAmmo;
    m.v5 = c.fired;
    // Nonzero beforehand, so that the zeros expected below show a reset and not merely the initial
    // value.
    m.anim = 3;
    m.wait = 9;
    // 100 is fatal to each kind in the table, so only the ammunition decides which branch is
    // checked.
    TakeDamage(w.g, m, 100, Blast(w, 0, -1));
    EXPECT_EQ(m.wait, 0);
    if (c.drops) {
      // The dying monster's own record turns into the ammunition: the same object changes group,
      // kind and count, stays on its cell and is no longer marked for destruction. That is why m
      // can still be read here.
      EXPECT_EQ(m.t, GroupAmmo);
      EXPECT_EQ(m.s, MonsterTable[static_cast<size_t>(c.kind)].weapon);
      EXPECT_EQ(m.v0, c.count);
      EXPECT_EQ(m.act, act_none);
      EXPECT_EQ(m.anim, 0);
      EXPECT_EQ(m.x, 5);
    } else {
      EXPECT_EQ(m.t, GroupMonster);
      EXPECT_EQ(m.act, act_destroy);
    }
  }
}

// The reward is the row's gold plus v3, and kind 2 brings 2. So v3 = 3 pays 5, v3 = -2 pays 0 and
// still logs it, and v3 = -3 makes -1, which pays nothing and logs nothing.
TEST(DamageMonster, GoldGoesToTheOwnerUnlessTheRewardIsNegativeOrTheSourceAnObstacle) {
  const struct {
    const char* name;
    int sourceT;
    int32_t owner, monsterGold;
    int32_t gold;
    const char* log;
  } cases[] = {
      {"a player's blast", 30, 0, 3, 5,
       "Каменный голем получает 50 урона.\nПолучено 5 золота.\nКаменный голем умирает.\n"},
      {"a zero reward is still paid", 30, 0, -2, 0,
       "Каменный голем получает 50 урона.\nПолучено 0 золота.\nКаменный голем умирает.\n"},
      {"a negative reward", 30, 0, -3, 0, nullptr},
      {"an obstacle", 12, 0, 3, 0, nullptr},
      {"nobody's blast", 30, -1, 3, 0, nullptr},
      {"an owner who has left", 30, 7, 3, 0, nullptr},
  };
  const char* unpaid = "Каменный голем получает 50 урона.\nКаменный голем умирает.\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& golem = w.Place(GroupMonster, 2, 5, 5);
    golem.v3 = c.monsterGold;
    TMazeObject& source = w.Place(c.sourceT, 0, 5, 6);
    source.v1 = -1;
    source.v3 = c.owner;
    // 50 is far above the golem's 11 hit points, so it dies in every case and the logs differ only
    // in the line about gold.
    TakeDamage(w.g, golem, 50, source);
    EXPECT_EQ(p.gold, c.gold);
    EXPECT_EQ(w.TakeLog(), c.log != nullptr ? c.log : unpaid);
    // Slot 0 is the only player in this world, so the condition picks out the case with slot 7,
    // whose owner no longer exists.
    if (c.owner > 0) {
      EXPECT_EQ(source.v3, -1);  // the source is ownerless from now on
    }
  }
}

// A kind outside the monster table (a typo in a campaign, a script's
// monster) takes damage as kind 0 does: no hit points of its own, a reward
// of 1 gold, no drop.
TEST(DamageMonster, KindsWithoutARowTakeDamageAsKindZero) {
  const struct {
    int32_t kind, amount;
    bool dies;
  } cases[] = {
      {0, 1, true}, {5, 1, true},  {9, 40, true},  {-1, 1, true}, {INT32_MAX, 2, true},
      {0, 0, false}, {7, 0, false},
  };
  for (const auto& c : cases) {
    // Zero damage kills nothing but still writes its damage line, as the last two cases expect.
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " damage " << c.amount);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& m = w.Place(GroupMonster, c.kind, 5, 5);
    TakeDamage(w.g, m, c.amount, Blast(w, 0, 0));
    EXPECT_EQ(m.v4, c.amount);
    EXPECT_EQ(m.t, GroupMonster);
    EXPECT_EQ(m.act, c.dies ? act_destroy : act_none);
    EXPECT_EQ(p.gold, c.dies ? 1 : 0);
    const std::string name = w.Name(1, c.kind);
    EXPECT_EQ(w.TakeLog(), name + " получает " + std::to_string(c.amount) + " урона.\n" +
                               (c.dies ? "Получено 1 золота.\n" + name + " умирает.\n" : ""));
  }
}

// Damage is subtracted from armour, and the figure dies only when the result is negative. Here 3
// is mended to 5, a hit of 5 leaves 0 and a living figure, and one more point makes -1 and kills.
TEST(DamagePlayer, ArmourAbsorbsDamageUntilItFallsBelowZero) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.armor = 3;
  p.selected = 4;
  TMazeObject& f = w.Figure(p, 5, 5);
  // v4 = 3 is the turret group; together with the blast's kind 0 it selects the turret named in
  // the kill message below.
  TMazeObject& source = Blast(w, 0, -1, -1, 3);
  source.v1 = -2;
  TakeDamage(w.g, f, -2, source);  // negative damage mends armour silently
  EXPECT_EQ(p.armor, 5);
  TakeDamage(w.g, f, 5, source);
  EXPECT_EQ(p.armor, 0);
  EXPECT_EQ(f.act, act_none);
  EXPECT_EQ(w.TakeLog(), "Получено 5 урона.\n");

  TakeDamage(w.g, f, 1, source);
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(f.wait, 222);
  // The killer is remembered as the source's own object index, not as a player slot, so a turret's
  // blast can be recorded too.
  EXPECT_EQ(p.killer, source.self);
  EXPECT_EQ(p.selected, 0);
  EXPECT_EQ(w.TakeLog(),
            "Получено 1 урона.\nПулемётная турель pwned Вася!\nВася получает Надгробие!\n");

  // A dead figure takes no more damage.
  TakeDamage(w.g, f, 1, source);
  // Armour stays at the -1 of the fatal hit; a second subtraction would have made it -2 and
  // repeated the death messages.
  EXPECT_EQ(p.armor, -1);
  EXPECT_EQ(w.TakeLog(), "");
}

// A hit is spared only when four things hold together: the flag is off, v1 is negative, the victim
// shares the owner's side, and the victim is not the owner. Each remaining case breaks one of the
// last three.
TEST(DamagePlayer, FriendlyFireSparesTeamMatesOnlyWhenOff) {
  const struct {
    const char* name;
    int victimSlot, victimSide;
    int32_t monsterKind;  // v1 of the source; -1 = a player's shot
  } cases[] = {
      {"team-mate", 1, 1, -1},
      {"the owner himself", 0, 1, -1},
      {"an enemy", 1, 2, -1},
      {"a monster's shot with an owner slot", 1, 1, 3},
  };
  for (bool on : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (on ? " (friendly fire on)" : ""));
      RulesWorld w;
      w.g.LastTick.flags = on ? TickFriendlyFire : 0;
      TPlayer& owner = w.AddPlayer("Вася", 1);
      TPlayer& other = w.AddPlayer("Петя", c.victimSide);
      TPlayer& victim = c.victimSlot == 0 ? owner : other;
      victim.armor = 10;
      TMazeObject& f = w.Figure(victim, 5, 5);
      TMazeObject& source = Blast(w, 1, 0);
      // Overwrites the -1 set by Blast. With v1 = 3 the shot counts as a monster's although v3
      // still names a player's slot, so team membership no longer protects the victim.
      source.v1 = c.monsterKind;
      TakeDamage(w.g, f, 3, source);
      const bool spared = !on && c.victimSlot == 1 && c.victimSide == 1 && c.monsterKind < 0;
      EXPECT_EQ(victim.armor, spared ? 10 : 7);
    }
  }
}

// Kind 3 takes nothing from armour, whatever the amount, and logs no damage. It kills only a
// figure whose armour is already negative, so 0 survives and -1 does not.
TEST(DamagePlayer, KindThreeNeverLowersArmourButStillKillsTheDebtor) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& guardian = Blast(w, 3, 0);
  TakeDamage(w.g, f, 6, guardian);
  EXPECT_EQ(p.armor, 0);
  EXPECT_EQ(f.act, act_none);
  EXPECT_EQ(w.TakeLog(), "");

  p.armor = -1;
  TakeDamage(w.g, f, 6, guardian);
  EXPECT_EQ(p.armor, -1);
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(p.a[4], 1);  // his own blast of kind 3
  EXPECT_EQ(w.TakeLog(), "Вася pwned Вася!\nВася получает Знак самоубийцы!\n");
}

struct DeathCase {
  const char* name;
  int sourceT, sourceS;
  int32_t v1, v3, v4;
  int killerSide;
  const char* log;
  // a4 counts deaths by one's own blast, a5 deaths by another player, a6 deaths by anything else,
  // and a7 kills of enemies. A self-inflicted death by kind 2, or by a projectile that is not yet
  // a blast, moves none of them.
  std::array<int32_t, 4> victim;  // a4..a7 of the victim (slot 0)
  int32_t killerKills;            // a7 of slot 1
};

TEST(DamagePlayer, KillMessagesAndCounters) {
  const DeathCase cases[] = {
      {"own rocket", 30, 1, -1, 0, 0, 1, "Вася pwned Вася!\nВася получает Знак самоубийцы!\n",
       {1, 0, 0, 0}, 0},
      {"own magic arrow: dies at any armour, no counter", 30, 2, -1, 0, 0, 1,
       "Вася pwned Вася!\n", {0, 0, 0, 0}, 0},
      {"own projectile of kind 0", 2, 0, -1, 0, 0, 1, "Вася pwned Вася!\n", {0, 0, 0, 0}, 0},
      {"team-mate", 30, 1, -1, 1, 0, 1, "Петя pwned Вася!\nВася получает Боевой шрам!\n",
       {0, 1, 0, 0}, 0},
      {"enemy", 30, 1, -1, 1, 0, 2,
       "Петя pwned Вася!\nВася получает Боевой шрам!\nПетя получает Скальп врага!\n",
       {0, 1, 0, 0}, 1},
      {"a monster's shot", 30, 0, 3, -1, 1, 1,
       "Гоблин-стрелок pwned Вася!\nВася получает Надгробие!\n", {0, 0, 1, 0}, 0},
      {"a mine set off by touch", 30, 1, -3, -1, 10, 1,
       "Ракетная ловушка pwned Вася!\nВася получает Надгробие!\n", {0, 0, 1, 0}, 0},
      {"an explosive barrel", 30, 0, -1, -1, 25, 1,
       "Пороховая бочка pwned Вася!\nВася получает Надгробие!\n", {0, 0, 1, 0}, 0},
      {"an obstacle, even one carrying an owner", 12, 0, 2, 1, 0, 2,
       "Силовое поле pwned Вася!\nВася получает Надгробие!\n", {0, 0, 1, 0}, 0},
      {"an owner who has left: the turret that fired", 30, 1, -1, 5, 3, 1,
       "Ракетная турель pwned Вася!\nВася получает Надгробие!\n", {0, 0, 1, 0}, 0},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    // Without this flag the team-mate's shot would be spared and that case would have no death to
    // report.
    w.g.LastTick.flags = TickFriendlyFire;
    TPlayer& victim = w.AddPlayer("Вася", 1);
    TPlayer& killer = w.AddPlayer("Петя", c.killerSide);
    victim.armor = 1;
    TMazeObject& f = w.Figure(victim, 5, 5);
    TMazeObject& source = w.Place(c.sourceT, c.sourceS, 5, 5);
    source.v1 = c.v1;
    source.v3 = c.v3;
    source.v4 = c.v4;
    // Armour is 1, so 5 damage leaves -4 and kills. Kind 2 is given 0 damage instead, to show that
    // the death does not come from the subtraction.
    TakeDamage(w.g, f, c.sourceS == 2 ? 0 : 5, source);
    EXPECT_EQ(f.act, act_destroy);
    std::string log = w.TakeLog();
    // Damage lines come first; the kill message and counters follow.
    const size_t at = log.find(" pwned ");
    ASSERT_NE(at, std::string::npos) << log;
    // Cuts everything up to and including the last line break before the kill message, so a damage
    // line in front does not matter. When the kill message is the first line there is no such
    // break and nothing is cut.
    log.erase(0, log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ((std::array{victim.a[4], victim.a[5], victim.a[6], victim.a[7]}), c.victim);
    EXPECT_EQ(killer.a[7], c.killerKills);
    // Being the killer must not touch the counter of one's own deaths, whichever side the killer
    // is on.
    EXPECT_EQ(killer.a[5], 0);
  }
}

TEST(DamageOther, OtherGroupsAreLeftAloneButTheSourceStillLosesALeftOwner) {
  RulesWorld w;
  w.AddPlayer("Вася");
  TMazeObject& box = w.Place(GroupBox, 0, 5, 5);
  // Slot 3 has no player, since only slot 0 was added. The owner is cleared even though the box
  // itself takes no damage.
  TMazeObject& source = Blast(w, 1, 3);
  TakeDamage(w.g, box, 50, source);
  EXPECT_EQ(box.act, act_none);
  EXPECT_EQ(source.v3, -1);
  EXPECT_EQ(w.TakeLog(), "");
}

}  // namespace
}  // namespace quorvex::testing
