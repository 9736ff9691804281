#include <functional>

#include "core/world/player_items.h"
#include "tests/game/scenario.h"

namespace quorvex::scenario {
namespace {

using test::W;

// A room with a wall column at x = 13 and a wall cell right of (5, 5).
const std::vector<std::string> Room = {
    "", "", "", "", "     #      #", "", "", "",
};

TEST(Tick, FigureMovesEverySecondTick) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 5 10"}));
  std::vector<int> xs;
  for (int i = 0; i < 6; ++i) {
    s.Step({{0, Move(DirRight)}});
    xs.push_back(s.Figure().x);
  }
  EXPECT_EQ(xs, (std::vector<int>{6, 6, 7, 7, 8, 8}));
  EXPECT_EQ(s.Figure().dir, DirRight);
}

TEST(Tick, SlowMonsterMovesEvery29thTick) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 2 2", "O 1 1 10 10 0 0 5 0 0 0"}));
  TMazeObject* monster = s.Find(GroupMonster, 1);
  ASSERT_NE(monster, nullptr);
  std::vector<int> moves;
  for (int step = 1; step <= 60; ++step) {
    monster->act = act_move;  // as the monster planning would order it
    monster->dir = DirRight;
    const int x = monster->x;
    s.Step();
    if (monster->x != x) moves.push_back(step);
  }
  EXPECT_EQ(moves, (std::vector<int>{1, 30, 59}));  // wait 23 + 5 after each step
}

TEST(Tick, ShotIntoAnAdjacentWallExplodesAtOnce) {
  Scenario s;
  s.Start(Campaign(Room, {"S 0 0 5 5"}));
  s.Player().w[0] = 5;
  s.Player().armor = 10;
  s.Step({{0, Fire(0, DirRight)}});
  const TMazeObject* blast = s.Find(GroupBlast, 0);
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->x, 5);
  EXPECT_EQ(blast->y, 5);
  EXPECT_EQ(s.Player().w[0], 4);
  EXPECT_EQ(s.Player().armor, 9);  // a kind-0 blast hurts what stands in its cell
  EXPECT_EQ(s.Figure().wait, WeaponTable[0].reload);
}

TEST(Tick, BeamLeavesATrailAcrossTheLevelInOneTick) {
  Scenario s;
  s.Start(Campaign({"", "", "", "", "            #"}, {"S 0 0 2 5"}));
  s.Player().w[5] = 1;
  s.Player().armor = 100;
  s.Step({{0, Fire(5, DirRight)}});
  EXPECT_EQ(s.Count(GroupShot, 5, act_destroy), 10);  // cells 3..12
  const TMazeObject* blast = s.Find(GroupBlast, 5);
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->x, 12);  // the beam stops at the wall and goes off
  int offGrid = 0;
  for (TMazeObject* o : s.Chain()) offGrid += o->t == GroupShot && o->s == 5 && o->x == 0 ? 1 : 0;
  EXPECT_EQ(offGrid, 1);  // the last piece vanishes with the beam
}

// A teleport at (10, 12) whose target is (6, 12), on the beam's own row: the
// beam would go round it for ever. It stops where its path begins to repeat,
// at (6, 12), as at a wall: the trail it made stays and its last piece
// vanishes. A beam with no direction of its own targets its own cell and
// stops at its second step. The step ends in every case.
TEST(Tick, BeamStopsWhereItsPathRepeats) {
  const std::string teleport = "O 16 0 10 12 6 12 -1 0 0 0";
  const std::string scriptBeam =
      "local obj,'b',[create_obj 0]; mov b.t, 2; mov b.s, 5; mov b.x, 10; mov b.y, 10; "
      "mov b.dir, %d; mov b.act, act_move; local obj,'h',[obj 0,-1,-1,-1,-1]; "
      "mov b.next, h.next; mov h.next, b;";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int beamDir;       // of a beam a script sets moving; -2 for none
    uint16_t word;     // the input word of slot 0
    int trail;         // trail pieces left on the grid
    int blastX, blastY;
  };
  const Case cases[] = {
      {"a figure fires along the row", {"S 0 0 5 12", teleport}, -2, Fire(5, DirRight), 4, 6, 12},
      {"a turret fires along the row", {"S 0 0 2 2", "O 3 5 5 12 -1 0 -1 -1 0 0", teleport}, -2,
       0xFFFF, 4, 6, 12},
      {"a script's beam with direction -1", {"S 0 0 2 2"}, -1, 0xFFFF, 0, 10, 10},
      {"a script's beam with direction 4", {"S 0 0 2 2"}, 4, 0xFFFF, 0, 10, 10},
      {"a script's beam with direction 9", {"S 0 0 2 2"}, 9, 0xFFFF, 0, 10, 10},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Start(Campaign({}, c.lines), c.beamDir == -2 ? "" : Format(scriptBeam.c_str(), c.beamDir));
    s.Player().w[5] = 1;
    s.Player().armor = 100;
    s.Step({{0, c.word}});
    int onGrid = 0, vanished = 0, moving = 0;
    for (TMazeObject* o : s.Chain()) {
      if (o->t != GroupShot || o->s != 5) continue;
      if (o->act == act_move) ++moving;
      if (o->act == act_destroy) ++(o->x == 0 ? vanished : onGrid);
    }
    EXPECT_EQ(onGrid, c.trail) << c.name;
    EXPECT_EQ(vanished, 1) << c.name;
    EXPECT_EQ(moving, 0) << c.name;
    const TMazeObject* blast = s.Find(GroupBlast, 5);
    ASSERT_NE(blast, nullptr) << c.name;
    EXPECT_EQ(blast->x, c.blastX) << c.name;
    EXPECT_EQ(blast->y, c.blastY) << c.name;
    s.Steps(3);  // the next steps end as well
  }
}

// A walker that an object command makes walks into the same object and makes
// the next one: the pass stops meeting new objects after a bound, and every
// step ends.
TEST(Tick, ObjectsMadeWithoutEndDuringAPassDoNotHangTheStep) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 5 5",
                        "O 7 0 6 5 1 0 0 0 0 0 mov can_walk, 0; local obj,'b',[create_obj 0]; "
                        "mov b.x, owner.x; mov b.y, owner.y; mov b.dir, 1; mov b.act, act_move; "
                        "mov b.next, owner.next; mov owner.next, b;"}));
  s.Step({{0, Move(DirRight)}});
  size_t walkers = 0;
  for (TMazeObject* o : s.Chain()) walkers += o->t == GroupFigure && o->player == nullptr ? 1 : 0;
  EXPECT_GT(walkers, 1000u);
  EXPECT_EQ(s.Figure().x, 5);
  EXPECT_NE(s.Find(7), nullptr);
  EXPECT_NE(WorldHash(s.g), 0u);
}

// A game holds at most objectLimit objects: past it nothing the rules or a
// script make is added, so a campaign that makes objects without end (fire
// with an endless bonus at the edge of the level, walkers made by a command)
// stops growing instead of filling the machine's memory.
TEST(Tick, AGameFullOfObjectsMakesNoMore) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    uint16_t word;
    std::function<void(Scenario&)> check;
  };
  const Case cases[] = {
      {"a figure's shot is not fired and costs no ammunition", {"S 0 0 5 5"}, Fire(1, DirRight),
       [](Scenario& s) {
         EXPECT_EQ(s.Player().w[1], 3);
         EXPECT_EQ(s.Find(2), nullptr);
       }},
      {"a turret waits", {"S 0 0 2 2", "O 3 0 10 20 0 0 0 0 0 0"}, 0xFFFF,
       [](Scenario& s) { EXPECT_EQ(s.Find(2), nullptr); }},
      {"a spawner waits", {"S 0 0 2 2", "O 4 0 10 10 0 0 0 0 -1 0"}, 0xFFFF,
       [](Scenario& s) { EXPECT_EQ(s.Find(1), nullptr); }},
      {"a beam goes on without a trail", {"S 0 0 2 2", "O 2 5 10 10 0 0 0 -1 0 0"}, 0xFFFF,
       [](Scenario& s) {
         const TMazeObject* beam = s.Find(GroupShot, 5);
         ASSERT_NE(beam, nullptr);
         EXPECT_EQ(beam->act, act_move);
         EXPECT_EQ(beam->x, 11);
         EXPECT_EQ(s.Count(GroupShot, 5, act_destroy), 0);
       }},
      {"fire does not spread", {"S 0 0 2 2", "O 2 4 10 10 0 0 5 -1 0 0"}, 0xFFFF,
       [](Scenario& s) {
         EXPECT_NE(s.Find(GroupBlast, 4), nullptr);  // the fire burns where it is
         EXPECT_EQ(s.Find(GroupShot, 4), nullptr);
       }},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Start(Campaign({}, c.lines));
    s.Player().w[1] = 3;
    s.Player().w[5] = 3;
    s.Player().armor = 100;
    for (TMazeObject* o : s.Chain()) {
      if (o->t == GroupShot) {
        o->act = act_move;
        o->dir = DirRight;
      }
      // As the monster planning would order it:
      if (o->t == GroupTurret || o->t == GroupCave) o->act = act_shoot;
    }
    const size_t live = s.g.objects.LiveCount();
    s.g.objectLimit = live;
    s.Step({{0, c.word}});
    EXPECT_EQ(s.g.objects.LiveCount(), live) << c.name;
    c.check(s);
  }

  // A script's create_obj past the limit is a script error naming it.
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 5 5"}), "local obj,'b',[create_obj 0];");
  EXPECT_EQ(s.g.objects.LiveCount(), 2u);
  s.g.objectLimit = 2;
  RunCommand(s.g, &s.Figure(), nullptr, "local obj,'c',[create_obj 0];");
  EXPECT_NE(Utf8FromCp1251(s.host.errors).find("create_obj: В игре уже 2 объектов, больше нельзя"),
            std::string::npos)
      << Utf8FromCp1251(s.host.errors);
  EXPECT_EQ(s.g.objects.LiveCount(), 2u);
}

// Fire whose bonus never runs out, stopped at the edge of the level, and
// walkers that an object command makes: both would make objects for ever.
// The game fills up to its limit and then goes on stepping at that size.
TEST(Tick, ObjectsMadeWithoutEndStopAtTheLimit) {
  const std::vector<std::string> makers[] = {
      {"S 0 0 2 2", "O 2 4 20 23 0 0 1000000000 -1 0 0"},
      {"S 0 0 5 5", "O 7 0 6 5 1 0 0 0 0 0 mov can_walk, 0; local obj,'b',[create_obj 0]; "
                    "mov b.x, owner.x; mov b.y, owner.y; mov b.dir, 1; mov b.act, act_move; "
                    "mov b.next, owner.next; mov owner.next, b;"},
  };
  for (const auto& lines : makers) {
    Scenario s;
    s.Start(Campaign({}, lines));
    s.g.objectLimit = 300;
    for (TMazeObject* o : s.Chain()) {
      if (o->t == GroupShot) {
        o->act = act_move;
        o->dir = DirDown;
      }
    }
    for (int i = 0; i < 400; ++i) {
      s.Step({{0, Move(DirRight)}});
      ASSERT_LE(s.g.objects.LiveCount(), 300u) << lines[1];
    }
    EXPECT_GE(s.g.objects.LiveCount(), 250u) << lines[1];
  }
}

// A monster of a kind outside the monster table neither walks nor shoots,
// even when ordered to, never hurts the figure beside it, and dies from the
// first shot as a monster of kind 0 does.
TEST(Tick, MonsterOfAKindOutsideTheTableStandsStillAndDiesFromAShot) {
  for (const int32_t kind : {5, 9, -1}) {
    SCOPED_TRACE(kind);
    Scenario s;
    s.Start(Campaign({}, {"S 0 0 5 10", "O 1 " + std::to_string(kind) + " 8 10 0 0 0 0 0 0"}));
    TMazeObject* monster = s.Find(1);
    ASSERT_NE(monster, nullptr);
    s.Steps(30);
    EXPECT_EQ(monster->x, 8);
    EXPECT_EQ(monster->y, 10);
    for (const auto& [act, dir] : {std::pair{act_move, DirLeft}, std::pair{act_shoot, DirLeft}}) {
      monster->act = act;  // as a script might order it
      monster->dir = dir;
      monster->w = 0;
      s.Step();
      EXPECT_EQ(monster->x, 8);
      EXPECT_EQ(monster->act, act_none);
      EXPECT_EQ(s.Chain().size(), 2u);  // no shot was made
    }
    s.Figure().x = 7;  // right beside it
    s.Steps(30);
    EXPECT_EQ(s.Figure().act, act_none);
    EXPECT_EQ(s.Player().a[6], 0);

    s.Player().w[0] = 1;
    s.Step({{0, Fire(0, DirRight)}});
    EXPECT_EQ(s.Find(1), nullptr);  // destroyed, and gone with the pass
    EXPECT_EQ(s.Player().gold, 1);
  }
}

TEST(Tick, CommandsCanForbidAStep) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 5 5", "O 6 0 6 5 7 0 0 0 0 0 mov can_walk, 0;",
                        "O 5 0 5 6 3 0 0 0 0 0 mov can_walk, 0;",
                        "O 5 0 5 6 3 0 0 0 0 0 msg 'x';"}));
  s.Step({{0, Move(DirRight)}});
  EXPECT_EQ(s.Figure().x, 5);  // refused
  EXPECT_EQ(s.Player().mana, 0);
  EXPECT_EQ(s.Find(6)->act, act_none);  // not touched, so not taken
  s.Step();
  s.Step({{0, Move(DirDown)}});
  EXPECT_EQ(s.Figure().y, 5);
  EXPECT_EQ(s.Player().w[0], 0);
  EXPECT_NE(s.Log().find("X\r\n"), std::string::npos);  // the second command still ran
}

TEST(Tick, OxygenLimitsMovesIntoWater) {
  Scenario s;
  s.Start(Campaign({"", "", "", "", "     ~~"}, {"S 0 0 5 5"}));
  s.Player().oxy = -5;
  s.Step({{0, Move(DirRight)}});
  EXPECT_EQ(s.Figure().x, 5);
  EXPECT_NE(s.Log().find("Не хватает кислорода для перемещения."), std::string::npos);
  s.Player().oxy = -4;
  s.Step();
  s.Step({{0, Move(DirRight)}});
  EXPECT_EQ(s.Figure().x, 6);
  EXPECT_EQ(s.Player().oxy, -5);
  s.Player().oxy = 3;
  s.Step();
  s.Step({{0, Move(DirRight)}});
  EXPECT_EQ(s.Player().oxy, 2);
  s.Step();
  s.Step({{0, Move(DirRight)}});  // back on dry ground
  EXPECT_EQ(s.Figure().x, 8);
  EXPECT_EQ(s.Player().oxy, 2);
  s.Player().oxy = -3;
  s.Step();
  s.Step({{0, Move(DirRight)}});
  EXPECT_EQ(s.Player().oxy, 0);
}

TEST(Tick, TurretFiresWhenTheTickCountAllows) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 2 2", "O 3 0 10 20 4 -1 -1 -1 0 0"}));
  TMazeObject* turret = s.Find(3);
  ASSERT_NE(turret, nullptr);
  std::vector<int> shots;
  for (int step = 1; step <= 12; ++step) {
    turret->act = act_shoot;  // as the monster planning would order it
    s.Step();
    const TMazeObject* next = s.g.objects.Get(turret->next);
    if (next != nullptr && next->t == GroupShot && next->dir == DirUp && next->y == 19) {
      shots.push_back(step);
    }
    EXPECT_EQ(turret->act, act_none);
  }
  EXPECT_EQ(shots, (std::vector<int>{5, 10}));
}

TEST(Tick, SpawnerCountsTicksFromItsWeaponFieldAsWrappingNumbers) {
  // A spawner spawns when (TickCount - w) is a multiple of v5 + 1; the
  // difference is a 32-bit number and wraps.
  struct Case {
    int32_t w;
    std::vector<int> spawns;
  };
  const Case cases[] = {
      {0, {3, 6, 9}},
      {1, {1, 4, 7}},
      {INT32_MIN, {2, 5, 8}},  // 1 - INT32_MIN wraps to INT32_MIN + 1
      {INT32_MAX, {1, 4, 7}},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Start(Campaign({}, {"S 0 0 2 2", "O 4 0 10 10 0 0 0 0 -1 2"}));
    TMazeObject* spawner = s.Find(4);
    ASSERT_NE(spawner, nullptr);
    std::vector<int> spawns;
    for (int step = 1; step <= 9; ++step) {
      // Spawned monsters step off at once, so that none blocks the spawner.
      for (TMazeObject* o : s.Chain()) {
        if (o->t == GroupMonster) o->x = 30;
      }
      spawner->act = act_shoot;  // as the monster planning would order it
      spawner->w = c.w;
      const TMazeObject* before = s.g.objects.Get(spawner->next);
      s.Step();
      const TMazeObject* after = s.g.objects.Get(spawner->next);
      if (after != before) {
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->t, GroupMonster);
        spawns.push_back(step);
      }
    }
    EXPECT_EQ(spawns, c.spawns) << c.w;
  }
}

TEST(Tick, ObstacleBlinksAndHurtsWhatStandsInIt) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 2 2", "O 12 3 20 20 0 0 0 10 20 0", "O 1 2 20 20 0 0 0 0 0 0"}));
  TMazeObject* obstacle = s.Find(12);
  TMazeObject* monster = s.Find(1);
  monster->wait = 1000;  // holds it in the obstacle: the planner leaves waiting monsters alone
  std::string states;
  for (int step = 1; step <= 41; ++step) {
    s.Step();
    states += obstacle->act == act_switch ? 'o' : 'O';
  }
  EXPECT_EQ(states, std::string(10, 'o') + std::string(20, 'O') + std::string(10, 'o') + "O");
  EXPECT_EQ(monster->v4, 6);  // 3 damage at each switching on
}

TEST(Tick, DeathOnDeathAndRespawn) {
  Scenario s;
  s.setup.slots = 2;
  s.Start(Campaign(Room, {"S 0 0 5 5"}));
  s.Player().w[0] = 1;
  s.Player().OnDeath = "msg 'farewell';";
  s.Step({{0, Fire(0, DirRight)}});  // point-blank into the wall, no armour
  EXPECT_EQ(s.Figure().act, act_destroy);
  EXPECT_EQ(s.Figure().x, -111);
  EXPECT_EQ(s.Player().a[4], 1);  // a suicide
  const std::string log = s.Log();
  EXPECT_NE(log.find("Player1 pwned Player1!"), std::string::npos) << log;
  EXPECT_NE(log.find("Farewell\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Player1 получает " + Utf8FromCp1251(TypeName(*s.g.catalogue, 26, 4)) + "!"),
            std::string::npos);
  for (int i = 0; i < 222; ++i) s.Step();  // the wait of 222 runs out
  EXPECT_EQ(s.Figure().act, act_destroy);
  EXPECT_EQ(s.Log().find("снова в строю"), std::string::npos);
  s.Step();
  EXPECT_EQ(s.Figure().act, act_none);
  EXPECT_EQ(s.Figure().x, 5);
  EXPECT_EQ(s.Figure().y, 5);
  const std::string after = s.Log();
  EXPECT_NE(after.find("Player1 снова в строю."), std::string::npos);
  size_t farewells = 0;
  for (size_t at = after.find("Farewell"); at != std::string::npos; at = after.find("Farewell", at + 1)) {
    ++farewells;
  }
  EXPECT_EQ(farewells, 1u);
}

// The shooter stands at the left border: its grenade is stopped at once and
// the blast kills it, which leaves the dead figure right before the stopped
// grenade in the chain. Only a projectile there is the end of a beam trail;
// a figure of any character dies as usual.
TEST(Tick, FigureKilledByItsOwnBlockedShotDiesWhateverItsCharacter) {
  for (const uint16_t character : {0, 4, 5, 6}) {
    Scenario s;
    s.setup.slots = 2;
    s.setup.sides = {1, 2};
    s.Start(Campaign({}, {"S 1 0 1 10", "S 2 0 30 10"}));
    s.Player().pic = character;
    s.Figure().s = character;
    s.Player().w[1] = 3;
    s.Player().OnDeath = "msg 'farewell';";
    s.Step({{0, Fire(1, DirLeft)}});
    EXPECT_EQ(s.Figure().act, act_destroy) << character;
    EXPECT_EQ(s.Figure().x, -111) << character;
    EXPECT_EQ(s.Figure().y, -111) << character;
    EXPECT_EQ(s.Player().armor, 0) << character;  // not left below 0 after the blast
    EXPECT_NE(s.Log().find("Farewell"), std::string::npos) << character;
  }
}

TEST(Tick, RespawnOnAnotherLevelHappensOnce) {
  Scenario s;
  s.setup.slots = 2;
  s.Start("Dale~\r\n#\r\n#\r\n" + CellLine(Room) + "S 0 0 7 8\r\n$\r\n");
  ContinueGame(s.g, 0, 1);  // both walk to level 1, where player 1 dies
  ContinueGame(s.g, 1, 1);
  s.Figure().x = 5;
  s.Figure().y = 5;
  s.Player().w[0] = 1;
  s.Player().OnDeath = "msg 'farewell';";
  s.Step({{0, Fire(0, DirRight)}});
  ASSERT_EQ(s.Figure().act, act_destroy);
  for (int i = 0; i < 223; ++i) s.Step();
  EXPECT_EQ(s.Figure().act, act_none);
  EXPECT_EQ(s.Figure().lv, 0);  // back at the start point on level 0
  EXPECT_EQ(s.Figure().x, 7);
  const std::string log = s.Log();
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Farewell"), 1u);
  EXPECT_EQ(count("снова в строю"), 1u);
}

TEST(Tick, SinglePlayersDeathStopsTheGame) {
  Scenario s;
  s.Start(Campaign(Room, {"S 0 0 5 5"}));
  EXPECT_TRUE(s.host.timerRunning);
  s.Player().w[0] = 1;
  s.Step({{0, Fire(0, DirRight)}});
  EXPECT_FALSE(s.host.timerRunning);
}

TEST(Tick, InputWordsPickTheAction) {
  struct Case {
    const char* name;
    int ammo, mana, wand;
    uint16_t word;
    bool moves, fires;
    int manaAfter;
  };
  const Case cases[] = {
      {"move right", 0, 0, -1, 0xFFF9, true, false, 0},
      {"no input", 0, 0, -1, 0xFFFF, false, false, 0},
      {"kind 2 with ammunition", 1, 0, -1, 0x0011, false, true, 0},
      {"kind 2 cast from a wand", 0, 3, 2, 0x0011, false, true, 2},
      {"kind 2 without mana", 0, 0, 2, 0x0011, false, false, 0},
      {"kind 2 not in a wand", 0, 3, -1, 0x0011, false, false, 3},
      {"kind 2 in place", 0, 0, -1, 0x0014, false, true, 0},
      {"kind 3 costs 999 mana", 0, 998, 3, 0x0019, false, false, 998},
      {"kind 8190 has no ammunition", 0, 5, -1, 0xFFF1, false, false, 5},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Start(Campaign({}, {"S 0 0 10 10"}));
    s.Player().w[2] = c.ammo;
    s.Player().mana = c.mana;
    s.Player().wand3 = c.wand;
    s.Player().armor = 50;
    s.Step({{0, c.word}});
    bool fired = false;
    for (TMazeObject* o : s.Chain()) fired = fired || o->t == GroupShot || o->t == GroupBlast;
    EXPECT_EQ(s.Figure().x == 11, c.moves) << c.name;
    EXPECT_EQ(fired, c.fires) << c.name;
    EXPECT_EQ(s.Player().mana, c.manaAfter) << c.name;
    EXPECT_EQ(s.Figure().w, InputWeapon(c.word)) << c.name;
  }
}

TEST(Tick, InvisibilityRunsDown) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 10 10"}));
  s.Player().invis = 5;
  s.Step();
  EXPECT_EQ(s.Player().invis, 4);
  s.Player().invis = 0;
  s.Step();
  EXPECT_EQ(s.Player().invis, 0);
}

TEST(Tick, SightMarksCellsAroundThePlayersSide) {
  Scenario s;
  s.setup.slots = 3;
  s.setup.sides = {1, 2, 1};
  s.Start(Campaign({}, {"S 1 0 10 10", "S 2 0 30 10"}));
  s.Step();
  const TMazeLevel& level = s.g.Maps[0].levels[0];
  auto seen = [&](int x, int y) { return IsSubset(CellSeen, CellAt(level, x, y)); };
  EXPECT_TRUE(seen(10, 10));
  EXPECT_TRUE(seen(12, 11));   // distance sqrt 5 < 2.5
  EXPECT_FALSE(seen(12, 12));  // a corner of the 5 x 5 block
  EXPECT_FALSE(seen(13, 10));
  EXPECT_FALSE(seen(30, 10));  // the other side's player sees for itself
  s.Player(0).a[10] = 2;
  s.Step();
  EXPECT_TRUE(seen(12, 12));
  EXPECT_TRUE(seen(14, 10));
}

// The sight radius is 2.5 + far sight - blindness (items 10 and 9): the
// cells whose centres lie nearer than it are seen.
TEST(Tick, BlindnessShortensAndFarSightLengthensTheSight) {
  struct Case {
    int32_t blindness, farSight;
    int seen;
  };
  const Case cases[] = {
      {0, 0, 21},  // the 5 x 5 block without its corners
      {1, 0, 9},   // the 3 x 3 block
      {2, 0, 1},   // the own cell
      {3, 0, 0},   // nothing
      {0, 1, 37},
      {1, 1, 21},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.Start(Campaign({}, {"S 0 0 10 10"}));
    s.Player().a[ItemBlindness] = c.blindness;
    s.Player().a[ItemFarSight] = c.farSight;
    s.Step();
    const TMazeLevel& level = s.g.Maps[0].levels[0];
    int seen = 0;
    for (int x = 1; x <= LevelWidth; ++x) {
      for (int y = 1; y <= LevelHeight; ++y) seen += IsSubset(CellSeen, CellAt(level, x, y)) ? 1 : 0;
    }
    EXPECT_EQ(seen, c.seen) << "blindness " << c.blindness << ", far sight " << c.farSight;
  }
}

TEST(Tick, SightReachesTheGridFromAFigureFarOffIt) {
  // A dead figure parked at (-111, -111) still sees with its radius: the
  // far corner (39, 23) is 201.1 away, the near one (1, 1) 158.4.
  struct Case {
    int32_t a10;
    bool seesAll;
  };
  for (const Case c : {Case{200, true}, Case{100, false}}) {
    Scenario s;
    s.Start(Campaign({}, {"S 0 0 5 5"}));
    TMazeObject& figure = s.Figure();
    figure.x = -111;
    figure.y = -111;
    figure.act = act_destroy;
    figure.wait = 100;
    s.Player().a[10] = c.a10;
    s.Step();
    const TMazeLevel& level = s.g.Maps[0].levels[0];
    int seen = 0;
    for (int x = 1; x <= LevelWidth; ++x) {
      for (int y = 1; y <= LevelHeight; ++y) seen += IsSubset(CellSeen, CellAt(level, x, y)) ? 1 : 0;
    }
    EXPECT_EQ(seen, c.seesAll ? CellCount : 0) << c.a10;
  }
}

TEST(Tick, ScriptMadeCyclesDoNotHangTheStep) {
  Scenario s;
  s.setup.slots = 2;
  s.Start(Campaign({}, {"S 0 0 10 10", "O 6 0 3 3 1 0 0 0 0 0", "O 7 0 4 4 1 0 0 0 0 0"}));
  RunCommand(s.g, &s.Figure(), s.Find(7), "mov target.next, owner;");  // the chain becomes a ring
  for (int i = 0; i < 5; ++i) s.Step({{0, Move(DirRight)}, {1, Move(DirLeft)}});
  EXPECT_EQ(s.Figure(0).x, 13);
  EXPECT_NE(WorldHash(s.g), 0u);
}

TEST(Tick, ScriptsLinkingTwoLevelsTogetherDoNotBreakTheStep) {
  Scenario s;
  s.setup.slots = 2;
  s.Start("Two~\r\n#\r\nS 0 0 10 10\r\nO 6 0 3 3 1 0 0 0 0 0\r\n#\r\nO 7 0 4 4 1 0 0 0 0 0\r\n"
          "O 5 0 5 5 1 0 0 0 0 0\r\n$\r\n");
  ContinueGame(s.g, 1, 1);
  TMazeObject* mana = s.Find(GroupMana, -1, 0);
  TMazeObject* gold = s.Find(GroupGold, -1, 1);
  ASSERT_NE(mana, nullptr);
  ASSERT_NE(gold, nullptr);
  RunCommand(s.g, gold, mana, "mov target.next, owner;");  // level 0 runs on into level 1
  gold->act = act_destroy;  // removed by whichever pass meets it first
  for (int i = 0; i < 6; ++i) s.Step({{0, Move(DirRight)}, {1, Move(DirLeft)}});
  EXPECT_EQ(s.Figure(0).x, 13);
  EXPECT_EQ(s.Figure(0).lv, 0);
  EXPECT_NE(WorldHash(s.g), 0u);
}

}  // namespace
}  // namespace quorvex::scenario
