// Explosions: the blast record, radius and damage, chain reactions through
// projectiles and barrels, the fire line of kind 4 and the demolition of
// kind 6.
#include <functional>

#include "core/rules/explode.h"
#include "core/world/groups.h"
#include "core/world/tables.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// Returns -1 when the catalogue has no blast picture for the kind. Callers compare a blast's wait
// with this count less one.
int32_t BlastFrames(const RulesWorld& w, int s) {
  const TMazeType* type = FindType(*w.g.catalogue, 30, s);
  return type != nullptr ? type->frames : -1;
}

// A flying shot that belongs to nobody. That is enough for most kinds to explode, but kind 6 is
// left alone while it moves, so tests with dynamite set act_explosion themselves.
TMazeObject& Shot(RulesWorld& w, int kind, int x, int y) {
  TMazeObject& shot = w.Place(GroupShot, kind, x, y);
  shot.act = act_move;
  shot.v1 = -1;
  shot.v3 = -1;
  return shot;
}

// Explode must do nothing at all unless the object's group, kind and action allow it. The golem on
// the same cell is the witness: its v4 would rise if any blast had gone off.
TEST(Explode, ObjectsThatDoNotExplodeAreLeftAlone) {
  const struct {
    const char* name;
    int t, s, act;
  } cases[] = {
      {"a box", 11, 0, act_explosion},
      {"a blast", 30, 1, act_destroy},
      {"a projectile already destroyed", 2, 1, act_destroy},
      {"a mine lying still", 10, 1, act_none},
      {"a thrown dynamite still moving", 2, 6, act_move},
      {"a barrel of kind 6 not armed", 25, 6, act_barrelpush},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TMazeObject& o = w.Place(c.t, c.s, 10, 10);
    o.act = c.act;
    TMazeObject& golem = w.Place(GroupMonster, 2, 10, 10);
    Explode(w.g, o);
    EXPECT_EQ(o.t, c.t);
    EXPECT_EQ(o.act, c.act);
    EXPECT_EQ(golem.v4, 0);
  }
}

TEST(Explode, TheObjectBecomesABlastOnItsOwnCell) {
  // A blast's v4 tells which group it came from. A projectile passes on the v4 it already carried,
  // whereas a mine or a barrel writes its own group, 10 or 25, because t is overwritten with the
  // blast's group.
  const struct {
    int t, s, act, v4, v4After;
  } cases[] = {
      {2, 1, act_move, 3, 3},         // a projectile keeps its shooter's group
      {10, 3, act_explosion, 0, 10},  // a mine
      {25, 1, act_explosion, 0, 25},  // a barrel
      {2, 6, act_explosion, 0, 0},    // dynamite once armed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "group " << c.t << " kind " << c.s);
    RulesWorld w;
    TMazeObject& o = w.Place(c.t, c.s, 10, 10);
    o.act = c.act;
    o.v4 = c.v4;
    o.anim = 3;
    Explode(w.g, o);
    EXPECT_EQ(o.t, GroupBlast);
    EXPECT_EQ(o.s, c.s);
    EXPECT_EQ(o.up, 1);
    EXPECT_EQ(o.act, act_destroy);
    EXPECT_EQ(o.anim, 0);
    // The wait depends on the picture of the blast, not of the object that exploded, so it is
    // looked up in group 30 with the same kind.
    EXPECT_EQ(o.wait, BlastFrames(w, c.s) - 1);
    EXPECT_EQ(o.v4, c.v4After);
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.y, 10);
  }
}

// A diagonal neighbour is about 1.41 away and so within 1.8, while a cell two steps off is not.
// The expected values follow the order of cells.
TEST(Explode, RadiusZeroReachesItsCellRadiusOnePointEightTheNeighbours) {
  // Golems (11 hit points) record the damage they take in v4.
  const int cells[][2] = {{10, 10}, {11, 10}, {9, 9}, {11, 11}, {12, 10}, {10, 8}};
  const struct {
    int kind;
    std::array<int32_t, 6> damage;
  } cases[] = {
      {0, {1, 0, 0, 0, 0, 0}},
      {1, {3, 3, 3, 3, 0, 0}},
      {6, {6, 6, 6, 6, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
    RulesWorld w;
    TMazeObject& shot = Shot(w, c.kind, 10, 10);
    // Needed for kind 6, which does not explode while moving; the other kinds explode in this
    // state too.
    shot.act = act_explosion;
    std::vector<TMazeObject*> golems;
    // The pointers are kept while more objects are placed, so placing an object must not move
    // those already in the level.
    for (const auto& cell : cells) golems.push_back(&w.Place(GroupMonster, 2, cell[0], cell[1]));
    Explode(w.g, shot);
    for (size_t i = 0; i < golems.size(); ++i) EXPECT_EQ(golems[i]->v4, c.damage[i]) << i;
  }
}

// The far golem differs from the blast by 4000000000 in x, more than the 2147483647 that fits in
// 32 bits. A difference taken in int32_t would overflow, so the distance has to be worked out more
// widely.
TEST(Explode, ABlastFarOffTheGridReachesTheSameNeighbours) {
  // Scripts may move objects anywhere: the reach is the same whatever the
  // coordinates, and an object at the far end of the range is out of it.
  const int32_t X = 2000000000, Y = -2000000000;
  const int cells[][2] = {{X, Y}, {X + 1, Y}, {X - 1, Y - 1}, {X + 1, Y + 1}, {X + 2, Y}, {X, Y - 2}};
  const std::array<int32_t, 6> damage = {3, 3, 3, 3, 0, 0};  // kind 1: radius 1.8
  RulesWorld w;
  TMazeObject& shot = Shot(w, 1, X, Y);
  shot.act = act_explosion;
  std::vector<TMazeObject*> golems;
  for (const auto& cell : cells) golems.push_back(&w.Place(GroupMonster, 2, cell[0], cell[1]));
  TMazeObject& far = w.Place(GroupMonster, 2, -X, -Y - 1);
  Explode(w.g, shot);
  for (size_t i = 0; i < golems.size(); ++i) EXPECT_EQ(golems[i]->v4, damage[i]) << i;
  EXPECT_EQ(far.v4, 0);
}

// Damage is the kind's own amount plus v2, raised to 1 if it falls lower. Kind 1 deals 3, so a
// bonus of 2 gives 5 and a bonus of -10 gives -7, which becomes 1.
TEST(Explode, DamageBonusAddsToTheKindsDamageButNotBelowOne) {
  const struct {
    int kind;
    int32_t bonus, damage;
  } cases[] = {{1, 2, 5}, {1, -10, 1}, {0, 0, 1}, {5, 3, 9}};
  for (const auto& c : cases) {
    RulesWorld w;
    TMazeObject& shot = Shot(w, c.kind, 10, 10);
    shot.v2 = c.bonus;
    TMazeObject& golem = w.Place(GroupMonster, 2, 10, 10);
    golem.v0 = 100;
    Explode(w.g, shot);
    EXPECT_EQ(golem.v4, c.damage) << "kind " << c.kind << " bonus " << c.bonus;
  }
}

// Both golems are within reach of kind 1, so only their state keeps them out. The empty log shows
// that no damage, not even zero, was dealt to them.
TEST(Explode, HiddenAndDestroyedObjectsAreNotTouched) {
  RulesWorld w;
  TMazeObject& shot = Shot(w, 1, 10, 10);
  TMazeObject& hidden = w.Place(GroupMonster, 2, 10, 10);
  hidden.act = act_hide;
  TMazeObject& dead = w.Place(GroupMonster, 2, 11, 10);
  dead.act = act_destroy;
  Explode(w.g, shot);
  EXPECT_EQ(hidden.v4, 0);
  EXPECT_EQ(dead.v4, 0);
  EXPECT_EQ(w.TakeLog(), "");
}

TEST(Explode, OnDamageRunsFirstWithTheBlastAsOwner) {
  RulesWorld w;
  TMazeObject& shot = Shot(w, 0, 10, 10);
  TMazeObject& bat = w.Place(GroupMonster, 0, 10, 10);  // no hit points: any damage kills it
  // In the script, target is the object being hurt and owner is the blast. The order matters: had
  // the 1 damage been weighed first, it would have exceeded the bat's 0 hit points and killed it.
  bat.OnDamage = "mov target.v0, 100; mov target.v5, owner.t;";
  Explode(w.g, shot);
  EXPECT_EQ(bat.v5, 30);  // the owner had already become a blast
  EXPECT_EQ(bat.v0, 100);
  EXPECT_EQ(bat.v4, 1);
  EXPECT_EQ(bat.act, act_none);  // the script's extra hit points saved it
  EXPECT_EQ(w.TakeLog(), "Летучая мышь получает 1 урона.\n");
}

// The walk meets objects in the order they were placed, so the bullet comes before the golem. It
// explodes completely, dealing 1, before the rocket's walk goes on and deals 3, which makes 4 in
// all.
TEST(Explode, ChainsThroughProjectilesDepthFirstButNotThroughFire) {
  RulesWorld w;
  TMazeObject& rocket = Shot(w, 1, 10, 10);
  TMazeObject& bullet = Shot(w, 0, 11, 10);
  TMazeObject& golem = w.Place(GroupMonster, 2, 11, 10);
  TMazeObject& fire = Shot(w, 4, 9, 10);
  Explode(w.g, rocket);
  EXPECT_EQ(bullet.t, GroupBlast);
  EXPECT_EQ(fire.t, GroupShot);
  EXPECT_EQ(fire.act, act_move);
  EXPECT_EQ(golem.v4, 4);
  // The bullet's blast reached the golem before the rocket's walk did.
  EXPECT_EQ(w.TakeLog(), "Каменный голем получает 1 урона.\nКаменный голем получает 3 урона.\n");
}

// A blast does not explode a barrel at once but arms it with a wait of 2 and copies the blast's v1
// and v3 into it. Slot 0 thus travels from the rocket to the first barrel, to the second and
// finally to the kill.
TEST(Explode, BarrelsAreArmedAndPassOnTheAttribution) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  TMazeObject& rocket = Shot(w, 1, 10, 10);
  rocket.v3 = 0;
  TMazeObject& first = w.Place(GroupPowderBarrel, 1, 11, 10);
  TMazeObject& second = w.Place(GroupPowderBarrel, 1, 12, 10);  // two cells from the rocket
  TMazeObject& bat = w.Place(GroupMonster, 0, 13, 10);
  TMazeObject& mine = w.Place(GroupMine, 1, 9, 10);

  Explode(w.g, rocket);
  EXPECT_EQ((std::array{first.act, first.v0, first.v1, first.v3, first.wait}),
            (std::array{act_explosion, 4, -1, 0, 2}));
  EXPECT_EQ(second.act, act_none);
  EXPECT_EQ(mine.act, act_none);  // mines are not set off by blasts
  EXPECT_EQ(w.TakeLog(), "");

  // The tick lets the waits run out.
  first.wait = 0;
  // Only now is the second barrel reached: it lies one cell from the first but two from the
  // rocket, beyond the radius of 1.8.
  Explode(w.g, first);
  EXPECT_EQ(first.t, GroupBlast);
  EXPECT_EQ(first.v4, 25);
  EXPECT_EQ((std::array{second.act, second.v1, second.v3}), (std::array{act_explosion, -1, 0}));
  second.wait = 0;
  Explode(w.g, second);
  EXPECT_EQ(bat.act, act_destroy);
  EXPECT_EQ(p.gold, 1);  // credited to the rocket's owner
  EXPECT_EQ(w.TakeLog(),
            "Летучая мышь получает 3 урона.\nПолучено 1 золота.\nЛетучая мышь умирает.\n");
}

// Both boxes are direct neighbours and well within reach, so only their kind decides.
TEST(Explode, BlastsBreakFragileBoxesOnly) {
  RulesWorld w;
  TMazeObject& shot = Shot(w, 1, 10, 10);
  TMazeObject& fragile = w.Place(GroupBox, 0, 11, 10);
  TMazeObject& wooden = w.Place(GroupBox, 1, 10, 11);
  Explode(w.g, shot);
  EXPECT_EQ(fragile.act, act_destroy);
  EXPECT_EQ(fragile.wait, 0);
  EXPECT_EQ(wooden.act, act_none);
}

// Each fire leaves a successor whose v2 is one lower, until a fire with v2 = -2 leaves none.
// Starting from 0, fires burn with 0, -1 and -2, so the line is three cells long.
TEST(Explode, FireBurnsALineWhoseLengthGrowsWithTheBonus) {
  RulesWorld w;
  // Stands first in the chain, so that a fire inserted second can be told from one put at the
  // head.
  TMazeObject& head = w.Place(GroupDecoration, 0, 1, 1);
  TMazeObject& shot = Shot(w, 4, 10, 10);
  shot.dir = 1;
  shot.v1 = 2;
  shot.v3 = 5;
  shot.v4 = 1;
  Explode(w.g, shot);
  EXPECT_GE(shot.wait, 4);
  // The wait is the usual frame count less one, but for fire never below 4.
  EXPECT_EQ(shot.wait, std::max(BlastFrames(w, 4) - 1, 4));

  // Each new fire is linked second in the chain, moving on from the same cell.
  auto chain = w.Chain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0], &head);
  TMazeObject& next = *chain[1];
  EXPECT_EQ((std::array{next.t, next.s, next.x, next.y, next.dir, next.act, next.wait, next.v1,
                        next.v2, next.v3, next.v4}),
            (std::array{2, 4, 10, 10, 1, act_move, 0, 2, -1, 5, 1}));

  // No tick runs here, so the step that a moving fire would make is done by hand before it
  // explodes.
  next.x = 11;
  Explode(w.g, next);
  chain = w.Chain();
  ASSERT_EQ(chain.size(), 4u);
  TMazeObject& last = *chain[1];
  EXPECT_EQ(last.v2, -2);
  last.x = 12;
  Explode(w.g, last);
  EXPECT_EQ(w.Chain().size(), 4u);  // the fire is out
  EXPECT_EQ(last.t, GroupBlast);
}

// A projectile hands its dir on to the next fire, but a mine's own dir of 2 is not used: the fire
// gets 4 instead. It is linked second here as well, directly behind the mine at the head.
TEST(Explode, FireFromAMineStartsWithoutADirection) {
  RulesWorld w;
  TMazeObject& mine = w.Place(GroupMine, 4, 10, 10);
  mine.act = act_explosion;
  mine.dir = 2;
  Explode(w.g, mine);
  auto chain = w.Chain();
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[1]->t, GroupShot);
  EXPECT_EQ(chain[1]->dir, 4);
}

struct DemolitionCase {
  const char* name;
  int t, s;
  // Sets the one field that decides whether this piece can be shattered; groups without such a
  // field use a setup that does nothing.
  std::function<void(TMazeObject&)> setup;
  int actAfter;
  const char* log;
};

TEST(Explode, DynamiteShattersTheSolidPiecesOfItsCell) {
  const auto none = [](TMazeObject&) {};
  const auto v = [](int d, int32_t value) {
    // Captures by value, because the returned function runs after the call to v has ended and its
    // parameters are gone.
    return [d, value](TMazeObject& o) { o.V(d) = value; };
  };
  // The protecting value differs by group: 0 in a door's v0, 1 in an obstacle's v0, 1 in v5 of a
  // goal or checkpoint, and anything but the sealed -1 in the entrance case's v4. A piece that the
  // blast has already broken or armed gets no shattering line.
  const DemolitionCase cases[] = {
      {"weak door", 22, 1, v(0, 1), act_destroy, "Синий замок разлетается на куски.\n"},
      {"strong door", 22, 1, v(0, 0), act_none, ""},
      {"obstacle", 12, 0, v(0, 0), act_destroy, "Силовое поле разлетается на куски.\n"},
      {"protected obstacle", 12, 0, v(0, 1), act_none, ""},
      {"wooden box", 11, 1, none, act_destroy, "Деревянный ящик разлетается на куски.\n"},
      {"safe", 11, 3, none, act_none, ""},
      {"fragile box, broken by the blast itself", 11, 0, none, act_destroy, ""},
      {"sealed entrance", 4, 0, v(4, -1), act_destroy, "Мышиный грот разлетается на куски.\n"},
      {"open entrance", 4, 0, v(4, 0), act_none, ""},
      {"map goal", 24, 0, v(5, 0), act_destroy, "Портал перехода разлетается на куски.\n"},
      {"protected map goal", 24, 0, v(5, 1), act_none, ""},
      {"checkpoint", 8, 1, v(5, 2), act_destroy, "Застава разлетается на куски.\n"},
      {"protected checkpoint", 8, 1, v(5, 1), act_none, ""},
      {"turret", 3, 0, none, act_destroy, "Пулемётная турель разлетается на куски.\n"},
      {"switch", 13, 2, none, act_destroy, "Рычаг решётки разлетается на куски.\n"},
      {"teleport", 16, 0, none, act_destroy, "Синий телепорт разлетается на куски.\n"},
      {"decoration", 18, 1, none, act_destroy, "Валун разлетается на куски.\n"},
      {"heavy barrel", 27, 0, none, act_destroy, "Тяжёлая бочка разлетается на куски.\n"},
      {"light barrel", 28, 0, none, act_destroy, "Пустая бочка разлетается на куски.\n"},
      {"group 31", 31, 2, none, act_destroy, "Глиняный кувшин разлетается на куски.\n"},
      {"group 34", 34, 0, none, act_destroy, "Статуя разлетается на куски.\n"},
      {"group 35", 35, 1, none, act_destroy, "Паутина разлетается на куски.\n"},
      {"gold", 7, 0, none, act_none, ""},
      {"group 32", 32, 0, none, act_none, ""},
      {"explosive barrel: armed, not shattered", 25, 0, none, act_explosion, ""},
      {"mine", 10, 3, none, act_explosion, "Мина взрывается.\n"},
      {"a monster that survives is shattered without gold or drop", 1, 3, v(0, 10), act_destroy,
       "Гоблин-стрелок получает 6 урона.\nГоблин-стрелок разлетается на куски.\n"},
  };
  for (const DemolitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    RulesWorld w;
    TPlayer& p = w.AddPlayer("Вася");
    TMazeObject& dynamite = Shot(w, 6, 10, 10);
    dynamite.act = act_explosion;
    dynamite.v3 = 0;
    TMazeObject& m = w.Place(c.t, c.s, 10, 10);
    c.setup(m);
    Explode(w.g, dynamite);
    EXPECT_EQ(m.act, c.actAfter);
    // The group must not change. A monster of kind 3 killed by plain damage would have become
    // ammunition, 32 / 4 = 8 pieces; shattering skips both that drop and the gold, although the
    // dynamite belongs to slot 0.
    EXPECT_EQ(m.t, c.t);
    EXPECT_EQ(w.TakeLog(), c.log);
    EXPECT_EQ(p.gold, 0);
    if (c.t == GroupMine) {
      // The same arming that a barrel gets from a blast. A mine gets it only from dynamite on its
      // own cell; an ordinary blast leaves it lying.
      EXPECT_EQ((std::array{m.v0, m.v1, m.wait}), (std::array{4, -1, 2}));
    }
  }
}

// Both neighbours lie within the blast's radius of 1.8 and would be affected on the dynamite's own
// cell: the door is a weak one, with v0 = 1, and a mine would be armed.
TEST(Explode, DynamiteDemolishesOnlyItsOwnCell) {
  RulesWorld w;
  TMazeObject& dynamite = Shot(w, 6, 10, 10);
  dynamite.act = act_explosion;
  TMazeObject& door = w.Place(GroupDoor, 0, 11, 10);
  door.v0 = 1;
  TMazeObject& mine = w.Place(GroupMine, 0, 10, 11);
  Explode(w.g, dynamite);
  EXPECT_EQ(door.act, act_none);
  EXPECT_EQ(mine.act, act_none);
  EXPECT_EQ(w.TakeLog(), "");
}

// The two hits are dealt separately: 10 - 6 leaves 4, so the figure is still alive when the 100
// arrives and brings armour to -96. Each hit writes its own damage line, but there is only one
// death.
TEST(Explode, DynamiteUnderAPlayerAddsOneHundredDamage) {
  RulesWorld w;
  TPlayer& p = w.AddPlayer("Вася");
  p.armor = 10;
  TMazeObject& f = w.Figure(p, 10, 10);
  TMazeObject& dynamite = Shot(w, 6, 10, 10);
  dynamite.act = act_explosion;
  dynamite.v4 = 3;  // thrown by a turret
  dynamite.v1 = -2;
  Explode(w.g, dynamite);
  EXPECT_EQ(p.armor, -96);
  EXPECT_EQ(f.act, act_destroy);
  EXPECT_EQ(w.TakeLog(),
            "Получено 6 урона.\nПолучено 100 урона.\nДинамитная турель pwned Вася!\n"
            "Вася получает Надгробие!\n");
}

// Each bullet sets off the next before its own walk is finished, so the explosions nest 1500 deep.
// That depth has to be handled without losing a shot.
TEST(Explode, ALongChainOfProjectilesOnOneCellAllExplode) {
  RulesWorld w;
  std::vector<TMazeObject*> shots;
  for (int i = 0; i < 1500; ++i) shots.push_back(&Shot(w, 0, 10, 10));
  Explode(w.g, *shots.front());
  for (const TMazeObject* shot : shots) ASSERT_EQ(shot->t, GroupBlast);
}

TEST(Explode, ARingInTheChainDoesNotKeepTheBlastGoing) {
  RulesWorld w;
  TMazeObject& rocket = Shot(w, 1, 10, 10);
  TMazeObject& golem = w.Place(GroupMonster, 2, 10, 11);
  // Leaves the golem alive however often the ring brings the walk back to it.
  golem.v0 = 1000;
  golem.next = rocket.self;  // a script linked the chain into a ring
  Explode(w.g, rocket);
  EXPECT_EQ(rocket.t, GroupBlast);
  // Only a lower bound: one hit of 3 is certain, while further hits on the way round are allowed.
  // What counts is that Explode returns.
  EXPECT_GE(golem.v4, 3);
}

// The object still turns into a blast and is marked for destruction, so it cannot linger in the
// level; only the damage is left out, even for a golem on the same cell.
TEST(Explode, KindsWithoutAWeaponRowExplodeHarmlessly) {
  RulesWorld w;
  TMazeObject& odd = Shot(w, 11, 10, 10);
  TMazeObject& golem = w.Place(GroupMonster, 2, 10, 10);
  Explode(w.g, odd);
  EXPECT_EQ(odd.t, GroupBlast);
  EXPECT_EQ(odd.act, act_destroy);
  EXPECT_EQ(odd.wait, 0);  // no picture: gone at the next pass
  EXPECT_EQ(golem.v4, 0);
}

}  // namespace
}  // namespace quorvex::testing
