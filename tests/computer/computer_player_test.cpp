// Computer players: what they see, when and how they shoot, how they walk,
// and whether they are worth playing against in the duel arena.
#include "core/computer/computer_player.h"

#include "core/game/message_log.h"
#include "core/world/player_items.h"
#include "tests/game/scenario.h"

namespace quorvex {
namespace {

using scenario::Fire;
using scenario::Move;
using scenario::Scenario;

// A level drawn as rows of 39 characters: '#' wall, '~' water, ' ' a cell
// nobody has seen, 'd' a dark cell, anything else plain floor in sight.
// Missing rows and columns are floor in sight.
std::string SeenCampaign(const std::vector<std::string>& rows, const std::vector<std::string>& lines) {
  std::string text = "Test\r\nA test map.~\r\n#\r\nM ";
  for (int y = 0; y < LevelHeight; ++y) {
    for (int x = 0; x < LevelWidth; ++x) {
      const char c = y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size()) ? rows[y][x] : '.';
      text += c == '#' ? "03" : c == '~' ? "12" : c == ' ' ? "00" : c == 'd' ? "06" : "02";
    }
  }
  text += "~\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "$\r\n";
}

// Slot 0 (side 1 by default) is the computer player, put at (5, 5); slot 1
// (side 2) is put at (5 + dx, 5); a third slot stays at (2, 20). Extra lines
// add objects.
struct Duel : Scenario {
  Duel(const std::vector<std::string>& rows, const std::vector<std::string>& objects, int dx,
       std::vector<int32_t> sides = {1, 2}) {
    setup.slots = static_cast<int32_t>(sides.size());
    setup.sides = sides;
    std::vector<std::string> lines = objects;
    for (const char* start : {"S 0 0 2 16", "S 0 0 2 18", "S 0 0 2 20"}) lines.push_back(start);
    Start(SeenCampaign(rows, lines));
    Figure(0).x = 5;
    Figure(0).y = 5;
    Figure(1).x = 5 + dx;
    Figure(1).y = 5;
  }
};

// The words a computer player sends over `steps` steps, the world stepping
// with them (other slots idle).
std::vector<uint16_t> Play(Scenario& s, ComputerPlayer& cp, int steps) {
  std::vector<uint16_t> words;
  for (int i = 0; i < steps; ++i) {
    const uint16_t word = DecideInput(s.g, cp);
    words.push_back(word);
    s.Step({{cp.slot, word}});
  }
  return words;
}

bool Fired(const std::vector<uint16_t>& words, int kind, int dir) {
  return std::find(words.begin(), words.end(), Fire(kind, dir)) != words.end();
}
bool FiredAny(const std::vector<uint16_t>& words) {
  for (uint16_t w : words) {
    if (w != NoInput && InputWeapon(w) != InputMoveOnly) return true;
  }
  return false;
}

TEST(ComputerSight, ShootsOnlyWhatAPersonOfItsSideWouldSee) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int dx;
    bool invisible;
    bool fires;
  };
  const std::string fog(39, ' ');
  std::string darkRow(39, '.');
  for (int x = 6; x < 20; ++x) darkRow[x] = 'd';
  const std::vector<Case> cases = {
      {"enemy in sight", {}, 8, false, true},
      {"enemy in a cell nobody has seen", {"", "", "", "", fog}, 8, false, false},
      {"enemy far in a dark cell", {"", "", "", "", darkRow}, 8, false, false},
      {"invisible enemy", {}, 8, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows = c.rows;
    // In the unseen case the computer player's own cell and its sight stay
    // in sight: only the far cells are fog.
    if (!rows.empty() && rows[4] == fog) rows[4].replace(2, 6, "......");
    Duel s(rows, {}, c.dx);
    s.Player(0).w[WeaponBullet] = 10;
    if (c.invisible) s.Player(1).invis = 1000;
    ComputerPlayer cp = MakeComputerPlayer(0, ComputerSkill::Master);
    const auto words = Play(s, cp, 6);
    EXPECT_EQ(Fired(words, WeaponBullet, DirRight), c.fires);
  }
}

TEST(ComputerAim, WeaponForTheDistanceAndNoShotThroughATeamMate) {
  struct Case {
    const char* what;
    std::vector<int> ammo;  // kinds it holds 5 of
    int dx;
    std::vector<int32_t> sides;
    std::vector<std::string> objects;
    int kind;  // the kind it fires to the right, -1: it holds fire
  };
  const std::vector<Case> cases = {
      {"bullet", {WeaponBullet}, 5, {1, 2}, {}, WeaponBullet},
      {"flame before bullet", {WeaponBullet, WeaponFlame}, 5, {1, 2}, {}, WeaponFlame},
      {"rocket at range", {WeaponBullet, WeaponRocket}, 5, {1, 2}, {}, WeaponRocket},
      {"no rocket next to the target", {WeaponBullet, WeaponRocket}, 1, {1, 2}, {}, WeaponBullet},
      {"only a rocket, target adjacent", {WeaponRocket}, 1, {1, 2}, {}, -1},
      {"no mine or dynamite as a gun", {WeaponMine, WeaponDynamite}, 4, {1, 2}, {}, -1},
      {"a box between", {WeaponBullet}, 5, {1, 2}, {"O 11 1 8 5 0 0 0 0 0 0"}, -1},
      {"a team-mate between", {WeaponBullet}, 6, {1, 2, 1}, {}, -1},
      {"team-mates do not shoot each other", {WeaponBullet}, 5, {1, 1}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Duel s({}, c.objects, c.dx, c.sides);
    if (c.sides.size() > 2) {
      // The team-mate stands in the line, between shooter and target.
      TMazeObject& mate = s.Figure(2);
      mate.x = 8;
      mate.y = 5;
    }
    for (int kind : c.ammo) s.Player(0).w[kind] = 5;
    ComputerPlayer cp = MakeComputerPlayer(0, ComputerSkill::Master);
    // Decided on the world as it is: the figures do not move in between.
    std::vector<uint16_t> words;
    for (int i = 0; i < 3; ++i) words.push_back(DecideInput(s.g, cp));
    if (c.kind < 0) {
      EXPECT_FALSE(FiredAny(words));
    } else {
      EXPECT_TRUE(Fired(words, c.kind, DirRight)) << "first word " << words[0];
    }
  }
}

// The skills differ in reaction: the steps a target must stand in line
// before the first shot.
TEST(ComputerSkill, ReactionTimeGrowsFromMasterToNovice) {
  int firstShot[3] = {-1, -1, -1};
  for (ComputerSkill skill : {ComputerSkill::Novice, ComputerSkill::Fighter, ComputerSkill::Master}) {
    Duel s({}, {}, 6);
    s.Player(0).w[WeaponBullet] = 10;
    ComputerPlayer cp = MakeComputerPlayer(0, skill);
    for (int i = 0; i < 20 && firstShot[static_cast<int>(skill)] < 0; ++i) {
      if (InputWeapon(DecideInput(s.g, cp)) != InputMoveOnly) firstShot[static_cast<int>(skill)] = i;
    }
  }
  EXPECT_EQ(firstShot[2], 0);
  EXPECT_GT(firstShot[1], firstShot[2]);
  EXPECT_GT(firstShot[0], firstShot[1]);
}

TEST(ComputerWays, FetchesAmmunitionAroundAMineAndThroughATeleport) {
  // Unarmed, it walks to the ammunition behind a wall; the way round is
  // shorter past a mine it cannot disarm, so it must take the long way.
  {
    Duel s({"", "", "", "", "", "", "#######.##########"}, {"O 5 0 5 10 5 0 0 0 0 0", "O 10 0 8 7 5 0 0 0 0 0"},
           30);
    ComputerPlayer cp = MakeComputerPlayer(0, ComputerSkill::Master);
    bool stepped = false;
    for (int i = 0; i < 200 && s.Player(0).w[WeaponBullet] == 0; ++i) {
      Play(s, cp, 1);
      stepped = stepped || (s.Figure(0).x == 8 && s.Figure(0).y == 7);
    }
    EXPECT_EQ(s.Player(0).w[WeaponBullet], 5);
    EXPECT_FALSE(stepped) << "walked onto the mine";
    EXPECT_EQ(s.Figure(0).act, act_none);
  }
  // Walled in with a teleport; the ammunition lies beyond the wall.
  {
    Duel s({"", "", "", "##########", "#........#", "##########"},
           {"O 16 0 3 5 0 0 -1 0 0 0", "O 16 0 20 15 0 0 -1 0 0 0", "O 5 0 25 15 5 0 0 0 0 0"}, 30);
    ComputerPlayer cp = MakeComputerPlayer(0, ComputerSkill::Master);
    for (int i = 0; i < 60 && s.Player(0).w[WeaponBullet] == 0; ++i) Play(s, cp, 1);
    EXPECT_EQ(s.Player(0).w[WeaponBullet], 5);
    EXPECT_GT(s.Figure(0).x, 10) << "still walled in";
  }
}

// Deciding reads the world only: the world hash and the generator's state
// stay as they were, whatever it decides.
TEST(ComputerPlayerWorld, DecidingChangesNothingInTheWorld) {
  Scenario s;
  s.setup.slots = 4;
  s.setup.sides = {1, 2, 3, 4};
  s.g.GameDir = s.dir.Path();
  s.g.CampaignPath = test::BuiltGameDir() + "/map/arena_coliseum.mmc";
  StartHeadlessGame(s.g, s.setup);
  std::vector<ComputerPlayer> computers;
  for (int slot = 0; slot < 4; ++slot) computers.push_back(MakeComputerPlayer(slot, ComputerSkill::Master));
  bool anyWord = false;
  for (int step = 0; step < 300; ++step) {
    const uint64_t hash = WorldHash(s.g);
    const uint32_t seed = s.g.rng.seed;
    StepInputs words = NoInputs();
    for (ComputerPlayer& cp : computers) words[cp.slot] = DecideInput(s.g, cp);
    ASSERT_EQ(WorldHash(s.g), hash) << "step " << step;
    ASSERT_EQ(s.g.rng.seed, seed) << "step " << step;
    for (uint16_t w : words) anyWord = anyWord || w != NoInput;
    WorldStep(s.g, HeadlessTick(s.g, s.setup, ++s.step, words));
  }
  EXPECT_TRUE(anyWord);
}

// The duel arena, computer (side 1, slot 0) against another slot (side 2)
// that stands idle or presses random keys, 3,000 steps per seed.
struct DuelResult {
  int32_t computerScore;
  int32_t otherScore;
  int32_t kills;  // of the other by the computer
};

DuelResult PlayDuel(uint32_t seed, bool randomKeys) {
  Scenario s;
  s.setup.slots = 2;
  s.setup.sides = {1, 2};
  s.setup.seed = seed;
  s.g.GameDir = s.dir.Path();
  s.g.CampaignPath = test::BuiltGameDir() + "/map/arena_duel.mmc";
  StartHeadlessGame(s.g, s.setup);
  ComputerPlayer cp = MakeComputerPlayer(0, ComputerSkill::Fighter);
  RandomGenerator keys{seed * 7919u + 1u};
  for (int step = 1; step <= 3000; ++step) {
    StepInputs words = NoInputs();
    words[0] = DecideInput(s.g, cp);
    if (randomKeys) {
      const uint32_t r = keys.Random(12);
      if (r < 8) words[1] = Move(static_cast<int>(r % 4));
      if (r == 8) words[1] = Fire(static_cast<int>(keys.Random(7)), static_cast<int>(keys.Random(4)));
    }
    WorldStep(s.g, HeadlessTick(s.g, s.setup, ++s.step, words));
  }
  return {Score(s.Player(0)), Score(s.Player(1)), s.Player(0).a[ItemKill]};
}

TEST(ComputerDuel, KillsAnIdleOpponentAndOutscoresRandomKeys) {
  int killedIdle = 0, outscored = 0;
  std::string report;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const DuelResult idle = PlayDuel(seed, false);
    const DuelResult random = PlayDuel(seed, true);
    killedIdle += idle.kills >= 1 ? 1 : 0;
    outscored += random.computerScore > random.otherScore ? 1 : 0;
    report += "seed " + std::to_string(seed) + ": idle kills " + std::to_string(idle.kills) +
              ", against random keys " + std::to_string(random.computerScore) + ":" +
              std::to_string(random.otherScore) + "\n";
  }
  EXPECT_GE(killedIdle, 8) << report;
  EXPECT_GE(outscored, 8) << report;
}

}  // namespace
}  // namespace quorvex
