#include "tests/game/scenario.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorvex::scenario {
namespace {

std::string StartError(Scenario& s, const std::string& campaign) {
  try {
    s.Start(campaign);
  } catch (const GameError& e) {
    return Utf8FromCp1251(e.what());
  }
  return "started";
}

TEST(Start, StartPointsPerSide) {
  {
    Scenario s;  // two players of side 1 share the only start point of side 1
    s.setup.slots = 2;
    s.Start(Campaign({}, {"S 1 0 4 4", "S 2 0 9 9"}));
    EXPECT_EQ(s.Figure(0).x, 4);
    EXPECT_EQ(s.Figure(1).x, 4);
    EXPECT_EQ(s.Player(1).start_point.x, 4);
  }
  {
    Scenario s;
    EXPECT_EQ(StartError(s, Campaign({}, {"S 2 0 4 4"})), "Не установлены необходимые точки старта.");
    EXPECT_FALSE(s.host.timerRunning);
  }
  {
    Scenario s;
    EXPECT_EQ(StartError(s, Campaign({}, {})), "Карта не содержит точки старта.");
  }
  {
    Scenario s;  // an empty slot makes no player
    s.setup.slots = 3;
    s.setup.sides = {1, 0, 2};
    s.Start(Campaign({}, {"S 0 0 4 4", "S 0 0 5 5", "S 0 0 6 6"}));
    ASSERT_EQ(s.g.Players.size(), 3u);
    EXPECT_EQ(s.g.Players[1], nullptr);
    EXPECT_EQ(s.Player(2).side, 2);
    EXPECT_EQ(s.Player(2).name, "Player3");
  }
}

TEST(Start, StartPointsComeFromTheSharedGenerator) {
  std::vector<int> xs;
  for (uint32_t seed : {1u, 1000000000u, 2000000000u, 3000000000u, 4000000000u, 123456789u}) {
    Scenario s;
    s.setup.seed = seed;
    s.Start(Campaign({}, {"S 0 0 2 2", "S 0 0 3 3", "S 0 0 4 4"}));
    RandomGenerator rng{seed};
    EXPECT_EQ(s.Figure().x, static_cast<int>(rng.Random(3)) + 2) << seed;
    xs.push_back(s.Figure().x);
  }
  EXPECT_GT(std::set<int>(xs.begin(), xs.end()).size(), 1u);
}

TEST(Start, FigureStandsOnItsLevelAndTheCaptionNamesIt) {
  Scenario s;
  s.Start("Dale~\r\n#\r\n#\r\nN " + test::W("Зал") + "\r\nS 0 1 7 8\r\n$\r\n");
  const TMazeObject& f = s.Figure();
  EXPECT_EQ(f.t, GroupFigure);
  EXPECT_EQ(f.lv, 1);
  EXPECT_EQ(f.up, 1);
  EXPECT_EQ(f.player, &s.Player());
  EXPECT_EQ(s.g.Maps[0].levels[1].objects, f.self);  // at the head of the chain
  EXPECT_EQ(s.g.LevelIndex, 1);
  EXPECT_EQ(s.g.LocalPlayer, &s.Player());
  EXPECT_EQ(Utf8FromCp1251(s.host.caption), "Quorvex v0.15 - Dale (уровень Зал)");
  EXPECT_TRUE(s.host.timerRunning);

  Scenario t;
  t.Start(Campaign({}, {"S 0 0 7 8"}));
  EXPECT_EQ(Utf8FromCp1251(t.host.caption), "Quorvex v0.15 - Test (уровень 0)");
}

TEST(Start, LevelChangesMoveTheFigureAndTheView) {
  Scenario s;
  s.setup.slots = 2;
  s.Start("Dale~\r\n#\r\n#\r\nS 0 0 7 8\r\n$\r\n");
  const ObjRef old1 = s.Player(1).obj;
  ContinueGame(s.g, 1, 1);  // a remote player leaves: the view stays
  EXPECT_EQ(s.g.LevelIndex, 0);
  EXPECT_EQ(s.Figure(1).lv, 1);
  EXPECT_EQ(s.g.Maps[0].levels[1].objects, s.Player(1).obj);
  const TMazeObject* left = s.g.objects.Get(old1);
  ASSERT_NE(left, nullptr);  // emptied, removed by the next pass of its level
  EXPECT_EQ(left->act, act_destroy);
  EXPECT_EQ(left->player, nullptr);
  EXPECT_EQ(left->x, 0);
  s.Step();
  EXPECT_EQ(s.g.objects.Get(old1), nullptr);

  ContinueGame(s.g, 0, 1);
  EXPECT_EQ(s.g.LevelIndex, 1);
  EXPECT_EQ(Utf8FromCp1251(s.host.caption), "Quorvex v0.15 - Dale (уровень 1)");
  const ObjRef old0 = s.g.Maps[0].levels[0].objects;
  ASSERT_NE(s.g.objects.Get(old0), nullptr);
  s.Step();  // nobody is on level 0 any more: it stands still
  EXPECT_NE(s.g.objects.Get(old0), nullptr);
}

TEST(Start, HostTimerSide) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 7 8"}));
  s.g.machine.Speed = 70;
  s.g.machine.Countdown = 900;
  s.g.TickCount = 0;
  EXPECT_EQ(Utf8FromCp1251(TickCaption(s.g)), "Quorvex v0.15 - Test (уровень 0) (осталось 1:03)");
  s.g.TickCount = 900;
  EXPECT_EQ(Utf8FromCp1251(TickCaption(s.g)), "Quorvex v0.15 - Test (уровень 0)");

  s.g.MatchTicks = 1000;
  s.g.IdleMatchTicks = 10;
  s.g.TickCount = 400;
  EXPECT_FALSE(MatchOver(s.g));
  EXPECT_EQ(s.g.machine.Countdown, 600);  // a connected player: the match length counts
  s.g.SlotSockets[0] = -1;
  EXPECT_TRUE(MatchOver(s.g));  // nobody connected: the idle length is long over
  EXPECT_EQ(s.g.TickCount, 0);

  int16_t input = -1;
  AcceptInput(input, 0xFFFF);  // a word without a direction is replaced
  AcceptInput(input, Move(DirUp));
  AcceptInput(input, Move(DirDown));  // the first direction wins
  EXPECT_EQ(input, static_cast<int16_t>(Move(DirUp)));
  s.Player().input = input;
  const TickMessage message = BuildTickMessage(s.g, TickFriendlyFire);
  EXPECT_EQ(message.inputs[0], input);
  EXPECT_EQ(message.inputs[1], -1);
  EXPECT_EQ(message.flags, TickFriendlyFire);
  EXPECT_EQ(message.seed, s.g.rng.seed);
}

TEST(Start, NoConnectionKeepsTheHostsTickCountAtZero) {
  Scenario s;
  s.Start(Campaign({}, {"S 0 0 7 8"}));
  s.Steps(3);
  EXPECT_EQ(s.g.TickCount, 3);
  s.g.SlotSockets.fill(-1);
  s.Step();
  EXPECT_EQ(s.g.TickCount, 0);
}

// A map goal starts the next map in the middle of a step, and the start saves
// the log of the map left behind. A missing Log folder is made; a log that
// still cannot be saved (a file named Log stands in the way) is reported once
// on this machine, and the new map starts all the same, its start section
// included. An installed game saves into its user folder, made when missing,
// and leaves the game folder alone.
TEST(Start, MapChangeGoesOnWhateverBecomesOfTheLog) {
  const std::string map = "~\r\n#\r\nS 1 0 5 5\r\nS 2 0 5 7\r\nO 24 0 6 5 0 0 0 0 0 0\r\n$\r\n";
  const std::string campaign = "One" + map + "Two" + map;
  struct Case {
    const char* name;
    bool logIsAFile;
    bool userFolder;
    bool saved;
    size_t reports;
  };
  const Case cases[] = {
      {"no Log folder", false, false, true, 0},
      {"a file named Log", true, false, false, 1},
      {"a user folder", false, true, true, 0},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.setup.slots = 2;
    s.setup.sides = {1, 2};
    const QString gameLog = QString::fromStdString(s.dir.PathOf("Log"));
    if (c.userFolder) s.g.UserDir = s.dir.PathOf("home/data/quorvex");
    const QString log = c.userFolder ? QString::fromStdString(s.g.UserDir + "/Log") : gameLog;
    ASSERT_TRUE(QDir(gameLog).removeRecursively());
    if (c.logIsAFile) s.dir.Write("Log", "not a folder");
    s.Start(campaign, "msg 'map start';");
    for (const int expectedMap : {1, 0}) {
      s.Step({{0, Move(DirRight)}});  // into the goal
      EXPECT_EQ(s.g.CurrentMapIndex, expectedMap) << c.name;
      EXPECT_EQ(s.Figure().x, 5) << c.name;  // on the new map's start point
      EXPECT_TRUE(s.host.timerRunning) << c.name;
      EXPECT_EQ(s.Log(), "Map start\r\n") << c.name;  // the new map's start section ran
    }
    // Each map's log has a file of its own, named from the moment the map
    // began (_2 when both began in the same second).
    const QStringList saved = QDir(log).entryList(QDir::Files);
    EXPECT_EQ(saved.size(), c.saved ? 2 : 0) << c.name;
    const QRegularExpression name(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_game_t\\.mmc(_2)?\\.txt$"));
    for (const QString& file : saved) EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
    if (c.userFolder) {
      EXPECT_FALSE(QFileInfo::exists(gameLog)) << c.name;
    }
    const std::string errors = Utf8FromCp1251(s.host.errors);
    size_t reports = 0;
    for (size_t at = errors.find("Не удается записать файл: "); at != std::string::npos;
         at = errors.find("Не удается записать файл: ", at + 1)) {
      ++reports;
    }
    EXPECT_EQ(reports, c.reports) << c.name << ": " << errors;
    EXPECT_EQ(errors.empty(), c.reports == 0) << c.name << ": " << errors;
  }
}

}  // namespace
}  // namespace quorvex::scenario
