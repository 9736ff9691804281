// Every shipped map that one player can finish has a recorded solution from
// every start point a single player may be given, and the solutions still
// reach the map's goal in the headless simulator, even played by someone who
// stops now and then to look around: a change to a map or to the rules that
// makes a map unsolvable, or unforgiving, fails here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/game/game.h"
#include "core/game/host.h"
#include "core/play/headless_game.h"
#include "core/rules/start.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

QString SolutionsDir() { return QStringLiteral(QUORVEX_TEST_FIXTURES "/../../assets/map/solutions"); }
QString ShippedMapDir() { return QString::fromStdString(test::BuiltGameDir() + "/map"); }

// The solution files: NAME.mmc.N.in plays map N of map/NAME.mmc from the start
// point that seed 1 gives; NAME.mmc.N[.WORD].sK.in plays it from its start
// point K (index in the map's list), WORD telling apart ways from one point.
struct Solution {
  QString file, campaign;
  int map = 0;
  int start = -1;  // -1: the start point of seed 1
};

std::vector<Solution> Solutions() {
  std::vector<Solution> out;
  static const QRegularExpression name(QStringLiteral("^(.+\\.mmc)\\.(\\d+)(?:\\.[a-z]+)?(?:\\.s(\\d+))?\\.in$"));
  for (const QString& file : QDir(SolutionsDir()).entryList({QStringLiteral("*.in")}, QDir::Files, QDir::Name)) {
    const auto m = name.match(file);
    if (!m.hasMatch()) continue;
    out.push_back({file, m.captured(1), m.captured(2).toInt(), m.captured(3).isEmpty() ? -1 : m.captured(3).toInt()});
  }
  return out;
}

std::unique_ptr<Game> ShippedGame(HeadlessHost& host, const QString& campaign) {
  auto g = std::make_unique<Game>(test::ShippedCatalogue(), host);
  g->GameDir = test::BuiltGameDir();
  g->CampaignPath = (ShippedMapDir() + "/" + campaign).toStdString();
  return g;
}

// (campaign file, map index) of every shipped map with a map goal on it.
std::set<std::pair<QString, int>> MapsWithAGoal() {
  std::set<std::pair<QString, int>> out;
  for (const QString& file : QDir(ShippedMapDir()).entryList({QStringLiteral("*.mmc")}, QDir::Files, QDir::Name)) {
    HeadlessHost host;
    auto g = ShippedGame(host, file);
    LoadCampaign(*g);
    for (size_t m = 0; m < g->Maps.size(); ++m) {
      for (const TMazeLevel& level : g->Maps[m].levels) {
        ForEachInChain(g->objects, level.objects, [&](const TMazeObject& o) {
          if (o.t == GroupMapGoal) out.insert({file, static_cast<int>(m)});
        });
      }
    }
  }
  return out;
}

// A single player's side for start point `point`: its own side, or the
// lobby's default side 1 for a point every side may use.
int32_t SideFor(const TStartPoint& point) { return point.side != 0 ? point.side : 1; }

// Which start point the game hands a single player, by seed: the start
// points of one map and, for each, the seeds (from 1 up) that give it.
struct StartDraws {
  std::vector<TStartPoint> points;
  std::map<int, std::vector<uint32_t>> seeds;  // start point index -> seeds
  size_t wanted = 0;                           // seeds looked for per point
};

// Starts the map in this process, seed after seed, until every start point
// has `want` seeds (or the seeds run out: a point no single player may get
// keeps fewer). A player of side s only draws among its side's points and
// the shared ones, so each point is drawn for by the side it needs.
const StartDraws& DrawsFor(const QString& campaign, int map, size_t want) {
  static std::map<std::pair<QString, int>, StartDraws> cache;
  StartDraws& d = cache[{campaign, map}];
  if (d.wanted >= want) return d;
  d.wanted = want;
  {
    HeadlessHost host;
    auto g = ShippedGame(host, campaign);
    LoadCampaign(*g);
    d.points = g->Maps.at(static_cast<size_t>(map)).starts;
  }
  d.seeds.clear();
  std::set<int32_t> sides;
  for (const TStartPoint& p : d.points) sides.insert(SideFor(p));
  for (const int32_t side : sides) {
    std::set<int> open;
    for (size_t k = 0; k < d.points.size(); ++k) {
      if (SideFor(d.points[k]) == side) open.insert(static_cast<int>(k));
    }
    for (uint32_t seed = 1; seed <= 2000 && !open.empty(); ++seed) {
      HeadlessHost host;
      auto g = ShippedGame(host, campaign);
      HeadlessSetup setup;
      setup.map = map;
      setup.seed = seed;
      setup.sides = {side};
      StartHeadlessGame(*g, setup);
      const auto& starts = g->Maps.at(static_cast<size_t>(map)).starts;
      for (size_t k = 0; k < starts.size(); ++k) {
        if (starts[k].used == 0 || open.count(static_cast<int>(k)) == 0) continue;
        auto& list = d.seeds[static_cast<int>(k)];
        list.push_back(seed);
        if (list.size() >= want) open.erase(static_cast<int>(k));
      }
    }
  }
  return d;
}

// The start point a solution plays from: its own, or seed 1's for side 1.
int StartOf(const Solution& s) {
  if (s.start >= 0) return s.start;
  HeadlessHost host;
  auto g = ShippedGame(host, s.campaign);
  HeadlessSetup setup;
  setup.map = s.map;
  StartHeadlessGame(*g, setup);
  const auto& starts = g->Maps.at(static_cast<size_t>(s.map)).starts;
  for (size_t k = 0; k < starts.size(); ++k) {
    if (starts[k].used != 0) return static_cast<int>(k);
  }
  return -1;
}

// One input line of a solution: "TICK SLOT WORD".
struct Input {
  int64_t tick = 0;
  QString slot, word;
};

struct SolutionInputs {
  std::vector<Input> inputs;
  int64_t ticks = 0;  // the route's "# ticks N": the step it expects the goal by
};

SolutionInputs ReadSolution(const QString& file) {
  SolutionInputs out;
  QFile f(SolutionsDir() + "/" + file);
  if (!f.open(QIODevice::ReadOnly)) return out;
  static const QRegularExpression ticks(QStringLiteral("^# ticks (\\d+)"));
  for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
    if (const auto m = ticks.match(raw); m.hasMatch()) out.ticks = m.captured(1).toLongLong();
    const QStringList words = raw.section('#', 0, 0).split(' ', Qt::SkipEmptyParts);
    if (words.size() == 3) out.inputs.push_back({words[0].toLongLong(), words[1], words[2]});
  }
  return out;
}

// A pause of the player: from step `at` of the solution on, every input comes
// `length` steps later, and nothing is pressed in between.
struct Stall {
  int64_t at = 0, length = 0;
};

// The simulator playing a solution of map `map` of `campaign` with `seed` and
// `side`, its input in `inputFile`, for `ticks` steps, stopping at a goal.
QProcess* StartSim(const Solution& s, const QString& inputFile, uint32_t seed, int32_t side, int64_t ticks) {
  auto* sim = new QProcess;
  sim->start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-sim"),
             {ShippedMapDir() + "/" + s.campaign, QStringLiteral("--map"), QString::number(s.map),
              QStringLiteral("--input"), inputFile, QStringLiteral("--ticks"), QString::number(ticks),
              QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--sides"), QString::number(side),
              QStringLiteral("--expect-goal"), QStringLiteral("--log")});
  return sim;
}

TEST(Solutions, EveryStartPointOfEveryMapWithAGoalHasOne) {
  const auto maps = MapsWithAGoal();
  ASSERT_FALSE(maps.empty());
  std::set<std::tuple<QString, int, int>> solved;
  for (const Solution& s : Solutions()) solved.insert({s.campaign, s.map, StartOf(s)});
  for (const auto& [campaign, map] : maps) {
    const StartDraws& draws = DrawsFor(campaign, map, 1);
    ASSERT_FALSE(draws.points.empty());
    for (size_t k = 0; k < draws.points.size(); ++k) {
      const TStartPoint& p = draws.points[k];
      EXPECT_EQ(draws.seeds.count(static_cast<int>(k)), 1u) << "no seed gives start point " << k;
      EXPECT_EQ(solved.count({campaign, map, static_cast<int>(k)}), 1u)
          << "no solution for map " << map << " of " << campaign.toStdString() << " from start point " << k
          << " (" << p.x << " " << p.y << " on level " << p.level << ") in assets/map/solutions";
    }
  }
}

TEST(Solutions, ReachTheirMapGoals) {
  const auto solutions = Solutions();
  ASSERT_FALSE(solutions.empty());
  for (const Solution& s : solutions) {
    SCOPED_TRACE(s.file.toStdString());
    const SolutionInputs in = ReadSolution(s.file);
    ASSERT_GT(in.ticks, 0) << "the route tool writes the last step's tick as \"# ticks N\"";
    const int start = StartOf(s);
    const StartDraws& draws = DrawsFor(s.campaign, s.map, 1);
    ASSERT_TRUE(draws.seeds.count(start)) << "no seed gives start point " << start;
    std::unique_ptr<QProcess> sim(StartSim(s, SolutionsDir() + "/" + s.file, draws.seeds.at(start).front(),
                                           SideFor(draws.points.at(static_cast<size_t>(start))), in.ticks + 50));
    ASSERT_TRUE(sim->waitForFinished(120000));
    const std::string err = test::WithoutSanitizerNotes(sim->readAllStandardError().toStdString());
    EXPECT_EQ(sim->exitCode(), 0) << err << sim->readAllStandardOutput().toStdString();
    // Its first line names the map it played.
    const QRegularExpression goal(QStringLiteral("^goal \\d+ %1 ").arg(s.map));
    EXPECT_TRUE(goal.match(QString::fromStdString(err)).hasMatch()) << err;
  }
}

// Each solution, 20 times from its start point with seeds that give that
// point, with three stalls of 10 to 60 steps at random places (the same
// places on every run): it must still win 20 times on the tutorial and at
// least 18 times on every other map. The runs of one solution go at once.
TEST(Solutions, StillWinWithThreeStallsOfAPlayerLookingAround) {
  constexpr int Tries = 20;
  const auto solutions = Solutions();
  ASSERT_FALSE(solutions.empty());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Solution& s : solutions) {
    SCOPED_TRACE(s.file.toStdString());
    const SolutionInputs in = ReadSolution(s.file);
    ASSERT_FALSE(in.inputs.empty());
    const int start = StartOf(s);
    const StartDraws& draws = DrawsFor(s.campaign, s.map, Tries);
    ASSERT_EQ(draws.seeds.count(start) ? draws.seeds.at(start).size() : 0u, static_cast<size_t>(Tries));
    const int32_t side = SideFor(draws.points.at(static_cast<size_t>(start)));

    // The stalls of try n come from a generator seeded with the file name and n.
    uint32_t nameHash = 2166136261u;
    for (const QChar c : s.file) nameHash = (nameHash ^ c.unicode()) * 16777619u;
    std::vector<std::unique_ptr<QProcess>> runs;
    std::vector<std::string> stallText;
    for (int n = 0; n < Tries; ++n) {
      std::mt19937 rng(nameHash + static_cast<uint32_t>(n));
      std::uniform_int_distribution<int64_t> at(1, in.inputs.back().tick);
      std::uniform_int_distribution<int64_t> length(10, 60);
      std::vector<Stall> stalls(3);
      for (Stall& st : stalls) st = {at(rng), length(rng)};
      QString text;
      int64_t total = 0;
      for (const Input& i : in.inputs) {
        int64_t shift = 0;
        for (const Stall& st : stalls) shift += i.tick >= st.at ? st.length : 0;
        text += QStringLiteral("%1 %2 %3\n").arg(i.tick + shift).arg(i.slot, i.word);
      }
      std::string described;
      for (const Stall& st : stalls) {
        total += st.length;
        described += " " + std::to_string(st.length) + " steps at step " + std::to_string(st.at) + ";";
      }
      const QString path = dir.filePath(QStringLiteral("%1.%2").arg(s.file).arg(n));
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(text.toUtf8());
      out.close();
      runs.emplace_back(StartSim(s, path, draws.seeds.at(start)[static_cast<size_t>(n)], side,
                                 std::max(in.ticks, in.inputs.back().tick) + total + 50));
      stallText.push_back(described);
    }
    int wins = 0;
    std::string losses;
    for (int n = 0; n < Tries; ++n) {
      QProcess& sim = *runs[static_cast<size_t>(n)];
      ASSERT_TRUE(sim.waitForFinished(120000));
      if (sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0) {
        ++wins;
        continue;
      }
      // The last lines of the message log tell what went wrong.
      const QStringList log = QString::fromUtf8(sim.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
      losses += "\n  seed " + std::to_string(draws.seeds.at(start)[static_cast<size_t>(n)]) + ", stalls" +
                stallText[static_cast<size_t>(n)] +
                " log: " + log.mid(std::max(0, static_cast<int>(log.size()) - 2)).join(" / ").toStdString();
    }
    const int needed = s.campaign == QStringLiteral("tutorial.mmc") ? Tries : Tries - 2;
    EXPECT_GE(wins, needed) << wins << " of " << Tries << " won" << losses;
  }
}

}  // namespace
}  // namespace quorvex
