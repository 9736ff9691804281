// Contact rules: pickups, checkpoints, mines, doors, wands, passages, cave
// entrances, map goals, guardians, teleports and the tables of monsters,
// projectiles, moving mines and pushed blocks.
#include <functional>

#include "core/rules/touch.h"
#include "core/world/groups.h"
#include "core/world/tables.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// Calls Touch with a mover and the object it meets, then reads the outcome from both, from the
// player and from the log. The returned bool tells the caller whether the mover may step;
// passages, cave entrances and goals leading to another map return false because Touch has by then
// placed the figure itself. Such a move can replace the figure object, so the tests look it up
// again through the player. The first player added belongs to this machine, and the messages and
// weapon keys checked here are his. Groups and kinds often appear as raw numbers in the tables.
struct PickupCase {
  int t, s, v0;
  // Reads the one counter this row's pickup should have changed, so that a single loop can serve
  // plain fields and array entries alike.
  std::function<int32_t(const TPlayer&)> field;
  int32_t expected;
  // The amount the item itself holds afterwards. For mana, oxygen and carried items a 0 counts as
  // 1 and is written back, while ammunition with 0 stays at 0 and gives nothing.
  int32_t v0After;
  const char* message;
};

// Amounts are added as they stand, so -5 mana takes 5 away. Invisibility is stored in ticks, 25
// for a second: v0 = 2 gives 50. A key adds exactly one, whatever its v0; the row with 7 still
// ends with one key.
TEST(TouchPickups, EachKindAddsItsAmountIsTakenAndAnnounced) {
  const PickupCase cases[] = {
      {5, 1, 3, [](const TPlayer& p) { return p.w[1]; }, 3, 3, "Получено \"Ракеты\" x3.\n"},
      {5, 0, 0, [](const TPlayer& p) { return p.w[0]; }, 0, 0, "Получено \"Патроны\" x0.\n"},
      {6, 0, 0, [](const TPlayer& p) { return p.mana; }, 1, 1, "Получено 1 маны.\n"},
      {6, 1, -5, [](const TPlayer& p) { return p.mana; }, -5, -5, "Получено -5 маны.\n"},
      {7, 0, 10, [](const TPlayer& p) { return p.gold; }, 10, 10, "Получено 10 золота.\n"},
      {9, 0, 2, [](const TPlayer& p) { return p.def; }, 2, 2, "Получено 2 инструментов.\n"},
      {14, 0, 0, [](const TPlayer& p) { return p.oxy; }, 1, 1, "Получено 1 кислорода.\n"},
      {17, 1, 5, [](const TPlayer& p) { return p.armor; }, 5, 5, "Получено 5 брони.\n"},
      {19, 0, 2, [](const TPlayer& p) { return p.invis; }, 50, 2,
       "Получено 2 секунд невидимости.\n"},
      {23, 2, 7, [](const TPlayer& p) { return p.k[2]; }, 1, 7, "Найден \"Зелёный ключ\".\n"},
      {26, 3, 0, [](const TPlayer& p) { return p.a[3]; }, 1, 1,
       "Найден \"Амулет монстра\"x1.\n"},
  };
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "group " << c.t << " kind " << c.s << " v0 " << c.v0);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& item = w.Place(c.t, c.s, 6, 5);
    item.v0 = c.v0;
    EXPECT_TRUE(Touch(w.g, f, item, 6, 5));
    EXPECT_EQ(c.field(p), c.expected);
    EXPECT_EQ(item.v0, c.v0After);
    EXPECT_EQ(item.act, act_destroy);
    EXPECT_EQ(item.wait, 0);
    EXPECT_EQ(w.TakeLog(), c.message);
  }
}

TEST(TouchPickups, ARemotePlayersPickupIsNotShownHere) {
  RulesWorld w;
  w.AddPlayer("Вася");
  // The second player added, so not the one of this machine. He receives the gold like anybody
  // else, but the message is left out.
  TPlayer& remote = w.AddPlayer("Петя");
  TMazeObject& f = w.Figure(remote, 5, 5);
  TMazeObject& gold = w.Place(GroupGold, 0, 6, 5);
  gold.v0 = 4;
  EXPECT_TRUE(Touch(w.g, f, gold, 6, 5));
  EXPECT_EQ(remote.gold, 4);
  EXPECT_EQ(w.TakeLog(), "");
}

TEST(TouchPickups, AmountsWrapAroundAt32Bits) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.gold = 2147483647;
  // Together with the potion this makes x + 25x = 26x for x = 2^31 - 1. As 26 x 2^31 is a multiple
  // of 2^32, -26 is what remains. The sum has to be formed with wrapping arithmetic, since signed
  // overflow is undefined in C++.
  p.invis = 2147483647;
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& gold = w.Place(GroupGold, 0, 6, 5);
  gold.v0 = 1;
  TMazeObject& potion = w.Place(GroupInvisibility, 0, 6, 5);
  potion.v0 = 2147483647;
  EXPECT_TRUE(Touch(w.g, f, gold, 6, 5));
  EXPECT_TRUE(Touch(w.g, f, potion, 6, 5));
  EXPECT_EQ(p.gold, -2147483647 - 1);
  EXPECT_EQ(p.invis, -26);  // 26 x (2^31 - 1) modulo 2^32
}

// For ammunition, keys and carried items the kind is the index into the player's array. -1 lies
// before the first entry and 1024 one past w[1023], so the range check must come before the array
// is touched. The step is allowed and the item stays as it was.
TEST(TouchPickups, KindsOutsideThePlayersArraysStayOnTheFloor) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  for (int t : {5, 23, 26}) {
    for (int s : {-1, 1024}) {
      TMazeObject& item = w.Place(t, s, 6, 5);
      EXPECT_TRUE(Touch(w.g, f, item, 6, 5));
      EXPECT_EQ(item.act, act_none);
      // The rule that turns an amount of 0 into 1 must not run either for a kind that is refused.
      EXPECT_EQ(item.v0, 0);
    }
  }
  EXPECT_EQ(w.TakeLog(), "");
}

struct WeaponKeyCase {
  const char* name;
  bool local;
  int kind;
  int32_t ammoBefore;
  // The player's ten weapon keys after the pickup. They start with key n holding weapon n, as the
  // rows without a change show.
  std::array<int32_t, 10> expected;
};

// In the first row kind 20 is neither carried nor on a key. Keys 0 and 2 have ammunition and keep
// their weapons; the other eight have none and switch to 20. Nothing changes when the kind is on a
// key already, when some of it was carried before, or when the player belongs to another machine.
TEST(TouchPickups, FirstAmmunitionOfAKindGoesToEveryEmptyWeaponKey) {
  const WeaponKeyCase cases[] = {
      {"new kind: every key without ammunition takes it", true, 20, 0,
       {0, 20, 2, 20, 20, 20, 20, 20, 20, 20}},
      {"kind already on a key", true, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"kind already carried", true, 20, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"another machine's player", false, 20, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const WeaponKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& local = w.AddPlayer("Вася");
    TPlayer& remote = w.AddPlayer("Петя");
    TPlayer& p = c.local ? local : remote;
    // Weapons 0 and 2 are loaded, so keys 0 and 2 count as in use in the first row. Without this
    // they would be reassigned too.
    p.w[0] = 5;
    p.w[2] = 1;
    // Written after the two lines above, so a row's own value for its kind would win if the
    // indexes met.
    p.w[static_cast<size_t>(c.kind)] = c.ammoBefore;
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& ammo = w.Place(GroupAmmo, c.kind, 5, 6);
    ammo.v0 = 4;
    EXPECT_TRUE(Touch(w.g, f, ammo, 5, 6));
    EXPECT_EQ(p.w[static_cast<size_t>(c.kind)], c.ammoBefore + 4);
    EXPECT_EQ(p.weapon_slots, c.expected);
  }
}

struct CheckpointCase {
  const char* name;
  // Field order v0 to v4, which is not the order of the announcements: those start with armour,
  // then mana, then gold.
  int32_t gold, mana, armour, tools, oxygen;  // v0..v4
  bool pays;
  const char* log;
};

// Checking and paying are two passes. With 6 mana asked and 5 held, the requirements are still
// listed, but not even the 2 gold the player could afford is taken. A requirement of 0 is not
// announced, and holding exactly the amount asked is enough, as the 5 oxygen show.
TEST(TouchCheckpoint, AnnouncesEveryRequirementAndPaysOnlyWhenAllAreMet) {
  // The player holds 5 of everything.
  const CheckpointCase cases[] = {
      {"free", 0, 0, 0, 0, 0, true, "КПП пропускает вас.\n"},
      {"all five, in the order armour, mana, gold, tools, oxygen", 1, 2, 3, 4, 5, true,
       "Требуется 3 брони.\nТребуется 2 маны.\nТребуется 1 золота.\n"
       "Требуется 4 инструментов.\nТребуется 5 кислорода.\nКПП пропускает вас.\n"},
      {"one requirement not met", 2, 6, 0, 1, 0, false,
       "Требуется 6 маны.\nТребуется 2 золота.\nТребуется 1 инструментов.\n"},
      {"a negative requirement is met and pays out", -3, 0, 0, 0, 0, true,
       "Требуется -3 золота.\nКПП пропускает вас.\n"},
  };
  for (const CheckpointCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    p.gold = p.mana = p.armor = p.def = p.oxy = 5;
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& cp = w.Place(GroupCheckpoint, 0, 6, 5);
    cp.v0 = c.gold;
    cp.v1 = c.mana;
    cp.v2 = c.armour;
    cp.v3 = c.tools;
    cp.v4 = c.oxygen;
    EXPECT_EQ(Touch(w.g, f, cp, 6, 5), c.pays);
    EXPECT_EQ(w.TakeLog(), c.log);
    EXPECT_EQ(cp.act, act_none);  // it stays and charges again
    // Scales the price to nothing when the player is refused. For the negative requirement the
    // same formula gives 5 - (-3) = 8 gold.
    const int32_t paid = c.pays ? 1 : 0;
    EXPECT_EQ(p.gold, 5 - paid * c.gold);
    EXPECT_EQ(p.mana, 5 - paid * c.mana);
    EXPECT_EQ(p.armor, 5 - paid * c.armour);
    EXPECT_EQ(p.def, 5 - paid * c.tools);
    EXPECT_EQ(p.oxy, 5 - paid * c.oxygen);
  }
}

// The need in v0 is compared with the tools held, and equality is enough. 2 needed out of 3 leaves
// 1; a need of 0 costs nothing and still disarms.
TEST(TouchMine, EnoughToolsDisarmItIntoAmmunition) {
  const struct {
    int32_t needed, tools, toolsAfter;
  } cases[] = {{0, 0, 0}, {2, 3, 1}, {3, 3, 0}};
  for (const auto& c : cases) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    p.def = c.tools;
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& mine = w.Place(GroupMine, 3, 6, 5);
    mine.v0 = c.needed;
    EXPECT_TRUE(Touch(w.g, f, mine, 6, 5));
    EXPECT_EQ(p.def, c.toolsAfter);
    // The mine becomes one round of the weapon with its own kind number, here 3.
    EXPECT_EQ(p.w[3], 1);
    EXPECT_EQ(mine.act, act_destroy);
    EXPECT_EQ(w.TakeLog(),
              "Мина обезврежена! Потрачено " + std::to_string(c.needed) + " инструментов.\n");
  }
}

// A need of 4 exceeds the 3 tools held. A need of -1 would pass a plain comparison, so it has to
// be caught separately; otherwise the player would gain a tool and a mine.
TEST(TouchMine, TooFewToolsOrANegativeNeedSetItOff) {
  for (int32_t needed : {4, -1}) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    p.def = 3;
    TMazeObject& f = w.Figure(p, 5, 5);
    TMazeObject& mine = w.Place(GroupMine, 6, 6, 5);
    mine.v0 = needed;
    EXPECT_TRUE(Touch(w.g, f, mine, 6, 5));  // the player steps onto it
    // No tools are spent on a failed attempt.
    EXPECT_EQ(p.def, 3);
    EXPECT_EQ(p.w[6], 0);
    // Touch only arms the mine. It is still an object of its group afterwards, with its action set
    // to explode.
    EXPECT_EQ(mine.act, act_explosion);
    EXPECT_EQ(mine.v1, -3);
    EXPECT_EQ(mine.v3, -1);
    EXPECT_EQ(mine.v4, 10);
    EXPECT_EQ(mine.dir, 4);
    EXPECT_EQ(w.TakeLog(), "Фугас эпично взрывается.\n");
  }
}

TEST(TouchDoor, OpensWithItsKeyAndNamesTheKeyOtherwise) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& door = w.Place(GroupDoor, 1, 6, 5);
  // The kind of the door is the index of the key it asks for, so a kind 1 door looks at k[1] and
  // not at the three keys in k[0].
  p.k[0] = 3;  // a key of another kind does not help
  EXPECT_FALSE(Touch(w.g, f, door, 6, 5));
  EXPECT_EQ(door.act, act_none);
  EXPECT_EQ(w.TakeLog(), "Чтобы пройти, нужен \"Синий ключ\".\n");

  // Two keys, to show that opening takes one and leaves the other.
  p.k[1] = 2;
  EXPECT_TRUE(Touch(w.g, f, door, 6, 5));
  EXPECT_EQ(p.k[1], 1);
  EXPECT_EQ(door.act, act_destroy);
  EXPECT_EQ(w.TakeLog(), "Синий замок открыт.\n");
}

TEST(TouchWand, FirstWandIsTakenASecondIsExchangedForTheHeldOne) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& first = w.Place(GroupWand, 0, 6, 5);
  // v0 is the regeneration the wand gives and v1 to v5 are its five entries wand1 to wand5. The
  // values differ from those of the second wand, so a mixed-up field in the exchange would show.
  first.v0 = 1;
  first.v1 = 2;
  first.v2 = -1;
  first.v3 = -1;
  first.v4 = -1;
  first.v5 = 4;
  EXPECT_TRUE(Touch(w.g, f, first, 6, 5));
  EXPECT_EQ(first.act, act_destroy);
  EXPECT_EQ(p.wand_type, 0);
  EXPECT_EQ(p.regen, 1);
  EXPECT_EQ((std::array{p.wand1, p.wand2, p.wand3, p.wand4, p.wand5}),
            (std::array{2, -1, -1, -1, 4}));
  EXPECT_EQ(w.TakeLog(), "Получен \"Посох ученика\".\n");

  TMazeObject& second = w.Place(GroupWand, 2, 6, 6);
  second.v0 = 5;
  second.v1 = 3;
  second.v2 = 6;
  second.v3 = 0;
  second.v4 = 1;
  second.v5 = 2;
  EXPECT_TRUE(Touch(w.g, f, second, 6, 6));
  EXPECT_EQ(second.act, act_none);  // now the dropped wand
  EXPECT_EQ(p.wand_type, 2);
  EXPECT_EQ(p.regen, 5);
  EXPECT_EQ((std::array{p.wand1, p.wand2, p.wand3, p.wand4, p.wand5}),
            (std::array{3, 6, 0, 1, 2}));
  // The object keeps its place and receives kind and fields of the wand the player held. The old
  // values must be saved before the new ones are written over them, or both sides would end up
  // with the same wand.
  EXPECT_EQ((std::array{second.s, second.v0, second.v1, second.v2, second.v3, second.v4,
                        second.v5}),
            (std::array{0, 1, 2, -1, -1, -1, 4}));
  EXPECT_EQ(w.TakeLog(), "Получен \"Скипетр архимага\".\n\"Посох ученика\" выброшен.\n");
}

// ---- Passages -------------------------------------------------------------------

struct PassageCase {
  const char* name;
  // Target level, column and row. A v0 of -1 or -2 means one level up or down from the passage's
  // own.
  int32_t v0, v1, v2;
  int blockerT;        // -1: none; else an object of this group on the destination
  int blockerAct;
  int level, x, y;     // where the player's figure ends up
};

// Levels count from 0, so from level 1 the relative values lead to 1 - 1 = 0 and 1 + 1 = 2. Column
// and row are checked apart: with (0, 10) the column falls back to the passage's 6 while the row
// 10 is used. A blocked destination leaves the figure on the passage's own cell, not where it came
// from.
TEST(TouchPassage, LeadsToItsLevelAndCellUnlessTheCellIsTaken) {
  // The passage stands at (6, 5) of level 1 of three; its destination is
  // (20, 10) on the level named by v0.
  const PassageCase cases[] = {
      {"another level", 2, 20, 10, -1, 0, 2, 20, 10},
      {"one level up", -1, 20, 10, -1, 0, 0, 20, 10},
      {"one level down", -2, 20, 10, -1, 0, 2, 20, 10},
      {"coordinates out of range keep the passage's own, each on its own", 0, 0, 10, -1, 0, 0,
       6, 10},
      {"a level that does not exist: a jump within the level", 7, 20, 10, -1, 0, 1, 20, 10},
      {"a monster on the destination", 2, 20, 10, 1, act_none, 1, 6, 5},
      {"a door on the destination", 2, 20, 10, 22, act_none, 1, 6, 5},
      {"a box being destroyed still counts", 2, 20, 10, 11, act_destroy, 1, 6, 5},
      {"a hidden monster does not count", 2, 20, 10, 1, act_hide, 2, 20, 10},
      {"a pickup does not count", 2, 20, 10, 7, act_none, 2, 20, 10},
      {"the same level: no occupancy check", 1, 20, 10, 1, act_none, 1, 20, 10},
  };
  for (const PassageCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w(1, 3);
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, 5, 5, 1);
    TMazeObject& passage = w.Place(GroupPassage, 1, 6, 5, 1);
    passage.v0 = c.v0;
    passage.v1 = c.v1;
    passage.v2 = c.v2;
    if (c.blockerT >= 0) {
      // The blocker must stand on the level the passage leads to. Rows with a blocker name level 1
      // or 2, so these two values suffice.
      const int blockerLevel = c.v0 == 1 ? 1 : 2;
      w.Place(c.blockerT, 0, 20, 10, blockerLevel).act = c.blockerAct;
    }
    // False even when the journey succeeds: the figure has been placed already, and a caller that
    // stepped it on would spoil the destination.
    EXPECT_FALSE(Touch(w.g, f, passage, 6, 5));
    // Asked through the player because f may no longer be his figure after a change of level.
    const TMazeObject* now = w.FigureOf(p);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->lv, c.level);
    EXPECT_EQ(now->x, c.x);
    EXPECT_EQ(now->y, c.y);
    EXPECT_EQ(now == &f, c.level == 1);  // a level change leaves a copy
    EXPECT_EQ(w.TakeLog(), "");
  }
}

// ---- Cave entrances -------------------------------------------------------------

TEST(TouchCaveEntrance, SealedEntranceRefusesSilently) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& cave = w.Place(GroupCave, 0, 6, 5);
  // -1 seals the entrance. With dir still 0 an unsealed cave would make a new level at this touch,
  // so the unchanged level count and dir show that the refusal comes first.
  cave.v4 = -1;
  EXPECT_FALSE(Touch(w.g, f, cave, 6, 5));
  EXPECT_EQ(w.g.Maps[0].level_count(), 2);
  EXPECT_EQ(cave.dir, 0);
  EXPECT_EQ(w.FigureOf(p), &f);
  EXPECT_EQ(f.x, 5);
  EXPECT_EQ(w.TakeLog(), "");
}

// The new level is appended behind levels 0 and 1 and gets index 2. The entrance remembers it in
// its dir, and that is what lets a second visit find the same cave.
TEST(TouchCaveEntrance, FirstEntryMakesALevelLaterEntriesReuseIt) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& cave = w.Place(GroupCave, 1, 6, 5);
  EXPECT_FALSE(Touch(w.g, f, cave, 6, 5));
  EXPECT_EQ(w.g.Maps[0].level_count(), 3);
  EXPECT_EQ(cave.dir, 2);
  const TMazeObject* inside = w.FigureOf(p);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->lv, 2);
  EXPECT_EQ(inside->x, 2);
  EXPECT_EQ(inside->y, 12);
  // The level shown follows the figure, as this is the local player.
  EXPECT_EQ(w.g.LevelIndex, 2);
  EXPECT_EQ(w.TakeLog(), "Вы входите в Слизневый колодец\n");

  // Back on level 0, the same entrance leads to the same cave.
  TMazeObject& again = w.Figure(p, 5, 5);
  // The new figure on level 0 has become the player's own, so this is a second visit. A count that
  // stays at 3 proves that no further cave was made.
  EXPECT_FALSE(Touch(w.g, again, cave, 6, 5));
  EXPECT_EQ(w.g.Maps[0].level_count(), 3);
  ASSERT_NE(w.FigureOf(p), nullptr);
  EXPECT_EQ(w.FigureOf(p)->lv, 2);
  EXPECT_EQ(w.TakeLog(), "Вы входите в Слизневый колодец\n");
}

TEST(TouchCaveEntrance, AnEntranceNamingNoLevelLeadsNowhere) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& f = w.Figure(p, 5, 5);
  // With two levels, neither -3 nor 9 names one. Unlike 0 they do not ask for a new cave, so the
  // figure stays put and no level is added.
  for (int32_t dir : {-3, 9}) {
    TMazeObject& cave = w.Place(GroupCave, 0, 6, 5);
    cave.dir = dir;
    EXPECT_FALSE(Touch(w.g, f, cave, 6, 5));
  }
  EXPECT_EQ(w.FigureOf(p), &f);
  EXPECT_EQ(f.x, 5);
  EXPECT_EQ(w.g.Maps[0].level_count(), 2);
}

// ---- Map goals ------------------------------------------------------------------

TEST(TouchMapGoal, LastMapOfAOneSlotGameEndsTheCampaign) {
  RulesWorld w(2);
  w.g.MapIndex = 1;
  // The world starts on map 0, so both indexes have to be set to put the game on the last of its
  // two maps.
  w.g.CurrentMapIndex = 1;
  TPlayer& p = w.AddPlayer("Вася");
  // Started by hand so that the check below can see the goal stop it.
  w.host.StartGameTimer();
  TMazeObject& f = w.Figure(p, 5, 5, 0, 1);
  TMazeObject& goal = w.Place(GroupMapGoal, 0, 6, 5, 0, 1);
  // The four reset flags are set on purpose: the end of the campaign must leave the player's
  // belongings alone, as the 9 rounds show.
  goal.v0 = goal.v1 = goal.v2 = goal.v3 = 1;
  p.w[0] = 9;
  // True here, in contrast to a goal that leads on to another map, since no new map has moved the
  // figure.
  EXPECT_TRUE(Touch(w.g, f, goal, 6, 5));
  EXPECT_FALSE(w.host.timerRunning);
  EXPECT_TRUE(w.host.clientClosed);
  EXPECT_EQ(Utf8FromCp1251(w.host.caption), "Quorvex v0.15: Кампания пройдена!");
  EXPECT_EQ(w.g.MapIndex, 1);
  EXPECT_EQ(p.a[8], 1);
  EXPECT_EQ(p.w[0], 9);  // nothing is reset
  EXPECT_EQ(w.TakeLog(), "Вася получает Кубок победителя!\n");
}

TEST(TouchMapGoal, LastMapWithMoreSlotsWrapsToTheFirstMap) {
  RulesWorld w(2);
  w.g.MapIndex = 1;
  w.g.CurrentMapIndex = 1;
  TPlayer& p = w.AddPlayer("Вася");
  // AddPlayer also adds a roster slot. The second slot is what makes the campaign go round again
  // and not end.
  TPlayer& q = w.AddPlayer("Петя", 2);
  TMazeObject& f = w.Figure(p, 5, 5, 0, 1);
  TMazeObject& other = w.Figure(q, 9, 9, 0, 1);
  TMazeObject& goal = w.Place(GroupMapGoal, 1, 6, 5, 0, 1);
  EXPECT_FALSE(Touch(w.g, f, goal, 6, 5));
  EXPECT_EQ(w.g.MapIndex, 0);
  // The cup goes to the player who touched the goal, not to the other one.
  EXPECT_EQ(p.a[8], 1);
  EXPECT_EQ(q.a[8], 0);
  // Both players start again on map 0; the old figures are left behind.
  for (TPlayer* player : {&p, &q}) {
    const TMazeObject* figure = w.FigureOf(*player);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->mp, 0);
  }
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(f.player, nullptr);
  EXPECT_EQ(other.player, nullptr);
  // Compares just the beginning: rfind from position 0 returns 0 when the text starts with the cup
  // message. What the start of the next map logs after it is left open.
  EXPECT_EQ(w.TakeLog().rfind("Вася получает Кубок победителя!\n", 0), 0u);
}

// Each reset flag clears one group of belongings: v0 the ammunition, v1 mana, regeneration,
// invisibility and the wand, v2 armour, tools, gold, oxygen and keys, v3 the carried items. The
// kept half of a row proves that starting the next map does not clear the rest by itself.
TEST(TouchMapGoal, ResetFlagsClearWhatTheyNameForEveryPlayer) {
  struct Case {
    int flag;  // which of v0..v3 is 1
    std::function<bool(const TPlayer&)> cleared;
    std::function<bool(const TPlayer&)> kept;
  };
  const Case cases[] = {
      {0, [](const TPlayer& p) { return p.w[0] == 0 && p.w[1023] == 0; },
       [](const TPlayer& p) { return p.mana == 7 && p.armor == 7 && p.a[3] == 7; }},
      {1,
       [](const TPlayer& p) {
         // An empty hand is wand type -1, since 0 is a real wand.
         return p.regen == 0 && p.invis == 0 && p.mana == 0 && p.wand1 == 0 && p.wand5 == 0 &&
                p.wand_type == -1;
       },
       [](const TPlayer& p) { return p.w[0] == 7 && p.gold == 7 && p.k[2] == 7; }},
      {2,
       [](const TPlayer& p) {
         return p.armor == 0 && p.def == 0 && p.gold == 0 && p.oxy == 0 && p.k[2] == 0;
       },
       [](const TPlayer& p) { return p.mana == 7 && p.a[3] == 7 && p.wand_type == 1; }},
      {3, [](const TPlayer& p) { return p.a[3] == 0 && p.a[8] == 0; },
       [](const TPlayer& p) { return p.w[0] == 7 && p.k[2] == 7 && p.armor == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "v" << c.flag << " = 1");
    // Two maps with the goal on the first, so the touch leads on to map 1 and the end of the
    // campaign does not come into play.
    RulesWorld w(2);
    TPlayer& p = w.AddPlayer("Вася");
    TPlayer& q = w.AddPlayer("Петя");
    for (TPlayer* player : {&p, &q}) {
      // Both ends of the ammunition array are filled, so a reset that stops short would be
      // noticed.
      player->w[0] = player->w[1023] = player->mana = player->armor = player->gold = 7;
      player->def = player->oxy = player->regen = player->invis = 7;
      player->k[2] = player->a[3] = 7;
      player->wand1 = player->wand5 = 7;
      player->wand_type = 1;
    }
    TMazeObject& f = w.Figure(p, 5, 5);
    w.Figure(q, 9, 9);
    TMazeObject& goal = w.Place(GroupMapGoal, 0, 6, 5);
    goal.V(c.flag) = 1;
    EXPECT_FALSE(Touch(w.g, f, goal, 6, 5));
    EXPECT_EQ(w.g.MapIndex, 1);
    // The flags apply to both players although only the first touched the goal.
    for (TPlayer* player : {&p, &q}) {
      EXPECT_TRUE(c.cleared(*player)) << Utf8FromCp1251(player->name);
      EXPECT_TRUE(c.kept(*player)) << Utf8FromCp1251(player->name);
    }
  }
}

// ---- A monster reaches a player -------------------------------------------------

TEST(TouchMonster, WithoutGuardiansThePlayerDiesWhateverHisArmour) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  // Stays at 100: a monster's touch does not go through the armour at all, it kills directly.
  p.armor = 100;
  TMazeObject& f = w.Figure(p, 6, 5);
  TMazeObject& bat = w.Place(GroupMonster, 0, 5, 5);
  EXPECT_TRUE(Touch(w.g, bat, f, 6, 5));
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(f.wait, 222);
  EXPECT_EQ(p.armor, 100);
  // The gravestone is counted as a carried item, here a[6], of the player who died.
  EXPECT_EQ(p.a[6], 1);
  EXPECT_EQ(w.TakeLog(), "Летучая мышь pwned Вася!\nВася получает Надгробие!\n");
}

TEST(TouchMonster, AKindOutsideTheMonsterTableHarmsNobody) {
  for (const int32_t kind : {5, 12, -1}) {
    SCOPED_TRACE(kind);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    // Guardians are supplied so that a kind without table data can be seen to spend none of them.
    p.a[2] = 2;
    TMazeObject& f = w.Figure(p, 6, 5);
    TMazeObject& monster = w.Place(GroupMonster, kind, 5, 5);
    // What Touch returns is not checked for these kinds; the test pins only that neither side is
    // harmed.
    Touch(w.g, monster, f, 6, 5);
    EXPECT_EQ(f.act, act_none);
    EXPECT_EQ(p.a[2], 2);  // no guardian spent
    EXPECT_EQ(p.a[6], 0);
    // Figure and monster alone: no guardian's blast was linked in.
    EXPECT_EQ(w.Chain().size(), 2u);
    EXPECT_EQ(w.TakeLog(), "");
  }
}

// Two blasts of 6 make 12, enough for 11 hit points. The loop has to stop there, so of three
// guardians one remains, and the dead monster no longer kills the figure.
TEST(TouchMonster, GuardiansBlastTheMonsterOneByOneUntilItDies) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.a[2] = 3;
  TMazeObject& f = w.Figure(p, 6, 5);
  TMazeObject& golem = w.Place(GroupMonster, 2, 5, 5);  // 11 hit points; a guardian blast deals 6
  // Stands behind the golem in the chain so that the two blasts can be seen to land between them
  // and not at the end.
  TMazeObject& after = w.Place(GroupDecoration, 0, 30, 20);
  EXPECT_TRUE(Touch(w.g, golem, f, 6, 5));
  EXPECT_EQ(golem.act, act_destroy);
  EXPECT_EQ(p.a[2], 1);
  EXPECT_EQ(f.act, act_none);
  EXPECT_EQ(p.gold, 2);  // the guardians are the player's own blasts
  EXPECT_EQ(w.TakeLog(),
            "Каменный голем получает 6 урона.\nКаменный голем получает 6 урона.\n"
            "Получено 2 золота.\nКаменный голем умирает.\nИзрасходовано 2 хранителей.\n");
  // Each blast was linked directly after the monster, on the figure's cell.
  const auto chain = w.Chain();
  ASSERT_EQ(chain.size(), 5u);
  EXPECT_EQ(chain[1], &golem);
  for (const TMazeObject* blast : {chain[2], chain[3]}) {
    EXPECT_EQ(blast->t, GroupBlast);
    EXPECT_EQ(blast->s, 3);
    EXPECT_EQ(blast->x, 6);
    EXPECT_EQ(blast->y, 5);
    // The player's slot, which makes the kill and its gold his.
    EXPECT_EQ(blast->v3, 0);
  }
  EXPECT_EQ(chain[4], &after);
}

// A kill can turn the monster object into its drop on the spot. The rule must look at the object
// again after each blast: it is ammunition by then, so it may neither draw another guardian nor
// kill the player.
TEST(TouchMonster, AMonsterTurnedIntoItsDropByAGuardianKillsNobody) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.a[2] = 3;
  TMazeObject& f = w.Figure(p, 6, 5);
  // 1 hit point, drops (32 - 0) div 4 bullets:
  TMazeObject& goblin = w.Place(GroupMonster, 3, 5, 5);
  EXPECT_TRUE(Touch(w.g, goblin, f, 6, 5));
  EXPECT_EQ(goblin.t, GroupAmmo);  // the goblin is now its drop
  EXPECT_EQ(goblin.v0, 8);
  EXPECT_EQ(p.a[2], 2);    // one guardian was enough
  EXPECT_EQ(f.act, act_none);
  EXPECT_EQ(p.a[6], 0);
  EXPECT_EQ(w.TakeLog().find("pwned"), std::string::npos);
}

// Damage adds up in v4 against the hit points in v0: 3 x 6 = 18 of 100. Once the guardians are
// spent the touch goes on like one without them, and the log shows the spending before the death.
TEST(TouchMonster, AMonsterThatSurvivesAllGuardiansStillKills) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.a[2] = 3;
  TMazeObject& f = w.Figure(p, 6, 5);
  TMazeObject& golem = w.Place(GroupMonster, 2, 5, 5);
  golem.v0 = 100;
  EXPECT_TRUE(Touch(w.g, golem, f, 6, 5));
  EXPECT_EQ(p.a[2], 0);
  EXPECT_EQ(golem.v4, 18);
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(w.TakeLog(),
            "Каменный голем получает 6 урона.\nКаменный голем получает 6 урона.\n"
            "Каменный голем получает 6 урона.\nИзрасходовано 3 хранителей.\n"
            "Каменный голем pwned Вася!\nВася получает Надгробие!\n");
}

// At 1 damage a blast, both the monster and the stock would last for two billion rounds, each
// linking a blast. The number spent in one touch must therefore be bounded: some guardians are
// left, and the monster kills all the same.
TEST(TouchMonster, AHugeStockOfGuardiansDoesNotRunAway) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.a[2] = 2000000000;
  p.a[0] = -100;  // every blast deals 1
  TMazeObject& f = w.Figure(p, 6, 5);
  TMazeObject& golem = w.Place(GroupMonster, 2, 5, 5);
  golem.v0 = 2000000000;
  EXPECT_TRUE(Touch(w.g, golem, f, 6, 5));
  EXPECT_GT(p.a[2], 0);
  EXPECT_EQ(f.act, act_destroy);
}

// ---- Teleports ------------------------------------------------------------------

TEST(TouchTeleport, SendsToItsCellOrItsPartner) {
  struct Case {
    const char* name;
    // Column, row and direction of the destination. A direction of 5 comes out as 1, its remainder
    // modulo 4.
    int32_t v0, v1, v2;
    // Other teleports in chain order around the touched one (index 'T').
    const char* layout;  // letters: T touched, a same kind, h same kind hidden, o other kind
    int x, y, dir;
  };
  // Teleports stand at x = 10 + position in the layout, y = 3.
  const Case cases[] = {
      {"own destination", 30, 20, 5, "Ta", 30, 20, 1},
      {"destination column out of range: partner", 0, 20, -1, "Ta", 11, 3, 3},
      {"nearest partner after it, even hidden", 0, 0, 2, "Toha", 12, 3, 2},
      {"else the first visible one from the head", 0, 0, -1, "haoT", 11, 3, 3},
      {"the search from the head ends at the teleport", 0, 0, -1, "oTo", 11, 3, 3},
      {"no partner: its own cell", 0, 0, -1, "hT", 11, 3, 3},
  };
  // In "Toha" the search skips the other kind at 11 and takes the hidden one at 12. In "haoT"
  // nothing follows the touched one, so it starts from the head, where a hidden teleport is
  // skipped, and takes 11. In "hT" the hidden one at 10 does not count and the figure lands on the
  // touched teleport itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& f = w.Figure(p, 1, 1);
    f.dir = 3;
    TMazeObject* touched = nullptr;
    const std::string layout = c.layout;
    for (size_t i = 0; i < layout.size(); ++i) {
      TMazeObject& t =
          w.Place(GroupTeleport, layout[i] == 'o' ? 1 : 0, 10 + static_cast<int>(i), 3);
      if (layout[i] == 'h') t.act = act_hide;
      if (layout[i] == 'T') touched = &t;
    }
    // Set after the loop because the touched teleport may come anywhere in the layout; its
    // partners keep a destination of 0.
    touched->v0 = c.v0;
    touched->v1 = c.v1;
    touched->v2 = c.v2;
    EXPECT_TRUE(Touch(w.g, f, *touched, touched->x, touched->y));
    EXPECT_EQ(f.x, c.x);
    EXPECT_EQ(f.y, c.y);
    EXPECT_EQ(f.dir, c.dir);
  }
}

// Monsters (group 1) and projectiles (2) jump to column 30. A moving mine (10) is let onto the
// cell as well but stays at column 1, leaving the step to its caller.
TEST(TouchTeleport, MonstersAndProjectilesAreSentTooMovingMinesAreNot) {
  for (int moverT : {1, 2, 10}) {
    RulesWorld w;
    TMazeObject& mover = w.Place(moverT, 0, 1, 1);
    mover.act = act_move;
    TMazeObject& teleport = w.Place(GroupTeleport, 0, 2, 1);
    teleport.v0 = 30;
    teleport.v1 = 20;
    EXPECT_TRUE(Touch(w.g, mover, teleport, 2, 1));
    EXPECT_EQ(mover.x, moverT == 10 ? 1 : 30);
  }
}

// ---- Burning blasts -------------------------------------------------------------

TEST(TouchFire, WalkingIntoABurningBlastBurnsByItsBonus) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.armor = 10;
  TMazeObject& f = w.Figure(p, 5, 5);
  TMazeObject& fire = w.Place(GroupBlast, 4, 6, 5);
  fire.act = act_destroy;
  fire.v2 = 1;
  fire.v1 = -2;
  fire.v3 = -1;
  // The step is allowed and costs 3 armour, 10 - 3 = 7. The blast burns while its own action is
  // act_destroy.
  EXPECT_TRUE(Touch(w.g, f, fire, 6, 5));
  EXPECT_EQ(p.armor, 7);
  EXPECT_EQ(w.TakeLog(), "Получено 3 урона.\n");

  // Blasts of other kinds do not burn.
  TMazeObject& flash = w.Place(GroupBlast, 1, 6, 6);
  // The same action as the fire above, so it is the kind that makes the difference.
  flash.act = act_destroy;
  EXPECT_TRUE(Touch(w.g, f, flash, 6, 6));
  EXPECT_EQ(p.armor, 7);
}

// ---- Projectiles, moving mines and monsters -------------------------------------

TEST(TouchProjectile, MeetingAProjectileExplodesOnlyIfEitherKindIsExplosive) {
  // Kinds 1, 3 and 6 are explosive and kinds 0, 2, 5 and 9 are not. One explosive kind is enough,
  // whether it is the mover or the one met.
  const struct {
    int mover, target;
    bool explodes;
  } cases[] = {{0, 0, false}, {2, 5, false}, {1, 0, true}, {0, 3, true}, {9, 6, true},
               {9, 9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mover << " meets " << c.target);
    RulesWorld w;
    TMazeObject& shot = w.Place(GroupShot, c.mover, 5, 5);
    shot.act = act_move;
    TMazeObject& other = w.Place(GroupShot, c.target, 6, 5);
    other.act = act_move;
    EXPECT_TRUE(Touch(w.g, shot, other, 6, 5));
    // The shot object itself turns into the blast: its group changes from 2 to 30 and it is set
    // onto the other's cell.
    EXPECT_EQ(shot.t, c.explodes ? 30 : 2);
    EXPECT_EQ(shot.x, c.explodes ? 6 : 5);  // a hit explodes on the target's cell
  }
}

// Result and explosion are separate answers. A projectile that hits a box returns true and
// explodes; one that meets a pickup returns true and flies on; one held by a closed door returns
// false without exploding. An obstacle's kind and action count too: kind 0 stops a projectile
// while on and lets it through while off.
TEST(TouchTables, RulesOfProjectilesMinesMonstersAndBlocks) {
  struct Case {
    int moverT, targetT, targetS, targetAct;
    bool result;
    bool moverExplodes;
  };
  const Case cases[] = {
      // Projectiles hit what stops them, pass through the rest.
      {2, 0, 0, act_none, true, true},   {2, 11, 1, act_none, true, true},
      {2, 31, 0, act_none, true, true},  {2, 3, 0, act_none, false, false},
      {2, 22, 0, act_none, false, false}, {2, 12, 0, act_none, false, false},
      {2, 12, 0, act_switch, true, false}, {2, 12, 1, act_none, true, false},
      {2, 7, 0, act_none, true, false},  {2, 30, 0, act_destroy, true, false},
      // Moving mines.
      {10, 0, 0, act_none, true, false}, {10, 1, 0, act_none, true, false},
      {10, 11, 0, act_none, false, false}, {10, 27, 0, act_none, false, false},
      {10, 12, 0, act_none, false, false}, {10, 12, 0, act_switch, true, false},
      {10, 5, 0, act_none, true, false},
      // Monsters.
      {1, 1, 0, act_none, false, false}, {1, 7, 0, act_none, true, false},
      {1, 11, 0, act_none, true, false}, {1, 12, 1, act_none, false, false},
      {1, 12, 9, act_none, true, false},
      // Pushed boxes and barrels.
      {11, 2, 0, act_none, false, false}, {11, 21, 0, act_none, false, false},
      {28, 34, 0, act_none, false, false}, {25, 5, 0, act_none, true, false},
      {27, 30, 0, act_destroy, true, false}, {11, 36, 0, act_none, true, false},
      // Player figures.
      {0, 0, 0, act_none, false, false}, {0, 3, 0, act_none, false, false},
      {0, 15, 0, act_none, true, false}, {0, 18, 0, act_none, true, false},
      {0, 31, 0, act_none, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mover " << c.moverT << " target " << c.targetT
                                      << " kind " << c.targetS << " act " << c.targetAct);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& mover = c.moverT == 0 ? w.Figure(p, 5, 5) : w.Place(c.moverT, 0, 5, 5);
    // A common state for the movers, which projectiles and mines need to count as flying or
    // moving.
    mover.act = act_move;
    mover.dir = 1;
    TMazeObject& target = w.Place(c.targetT, c.targetS, 6, 5);
    target.act = c.targetAct;
    EXPECT_EQ(Touch(w.g, mover, target, 6, 5), c.result);
    EXPECT_EQ(mover.t == GroupBlast, c.moverExplodes);
    // In these rows the object met is left untouched, whatever happens to the mover. Meetings that
    // change it, such as arming a mine, have tests of their own.
    EXPECT_EQ(target.t, c.targetT);
    EXPECT_EQ(target.act, c.targetAct);
  }
}

TEST(TouchTables, MinesMetByMonstersAndPushedBlocksAreArmed) {
  for (int moverT : {1, 11, 25}) {
    RulesWorld w;
    TMazeObject& mover = w.Place(moverT, 0, 5, 5);
    TMazeObject& mine = w.Place(GroupMine, 1, 6, 5);
    EXPECT_TRUE(Touch(w.g, mover, mine, 6, 5));
    EXPECT_EQ(mine.act, act_explosion);
    EXPECT_EQ(mine.v4, 10);
    // A monster leaves -3 in v1 of the mine it arms, while a pushed box or barrel leaves the field
    // at 0. The armed state and v4 are the same for both.
    EXPECT_EQ(mine.v1, moverT == 1 ? -3 : 0);
  }
}

// The roles are reversed here: the shot is the object being met, and it is the one that turns into
// a blast. Kind 0 does not explode on meeting another projectile of its kind, but a player or a
// monster walking into it does set it off.
TEST(TouchTables, PlayersAndMonstersSetOffProjectilesTheyWalkInto) {
  for (int moverT : {0, 1}) {
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& mover = moverT == 0 ? w.Figure(p, 5, 5) : w.Place(GroupMonster, 2, 5, 5);
    TMazeObject& shot = w.Place(GroupShot, 0, 6, 5);
    shot.act = act_move;
    EXPECT_TRUE(Touch(w.g, mover, shot, 6, 5));
    EXPECT_EQ(shot.t, GroupBlast);
  }
}

}  // namespace
}  // namespace quorvex::testing
