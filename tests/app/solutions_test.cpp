// Every shipped map that one player can finish has a recorded solution, and
// the solution still reaches the map's goal in the headless simulator: a
// change to the rules that makes a map unsolvable fails here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/game/game.h"
#include "core/game/host.h"
#include "core/rules/start.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

QString SolutionsDir() { return QStringLiteral(QUORVEX_TEST_FIXTURES "/../../assets/map/solutions"); }

// The solution files: NAME.mmc.N.in plays map N of map/NAME.mmc.
struct Solution {
  QString file, campaign;
  int map = 0;
};

std::vector<Solution> Solutions() {
  std::vector<Solution> out;
  static const QRegularExpression name(QStringLiteral("^(.+\\.mmc)\\.(\\d+)\\.in$"));
  for (const QString& file : QDir(SolutionsDir()).entryList({QStringLiteral("*.in")}, QDir::Files, QDir::Name)) {
    const auto m = name.match(file);
    if (m.hasMatch()) out.push_back({file, m.captured(1), m.captured(2).toInt()});
  }
  return out;
}

// (campaign file, map index) of every shipped map with a map goal on it.
std::set<std::pair<QString, int>> MapsWithAGoal() {
  std::set<std::pair<QString, int>> out;
  const QString dir = QString::fromStdString(test::BuiltGameDir() + "/map");
  for (const QString& file : QDir(dir).entryList({QStringLiteral("*.mmc")}, QDir::Files, QDir::Name)) {
    HeadlessHost host;
    Game g(test::ShippedCatalogue(), host);
    g.GameDir = test::BuiltGameDir();
    g.CampaignPath = (dir + "/" + file).toStdString();
    LoadCampaign(g);
    for (size_t m = 0; m < g.Maps.size(); ++m) {
      for (const TMazeLevel& level : g.Maps[m].levels) {
        ForEachInChain(g.objects, level.objects, [&](const TMazeObject& o) {
          if (o.t == GroupMapGoal) out.insert({file, static_cast<int>(m)});
        });
      }
    }
  }
  return out;
}

TEST(Solutions, EveryMapWithAGoalHasOne) {
  const auto maps = MapsWithAGoal();
  ASSERT_FALSE(maps.empty());
  std::set<std::pair<QString, int>> solved;
  for (const Solution& s : Solutions()) solved.insert({s.campaign, s.map});
  for (const auto& [campaign, map] : maps) {
    EXPECT_TRUE(solved.count({campaign, map}) == 1)
        << "no solution for map " << map << " of " << campaign.toStdString() << " in assets/map/solutions";
  }
}

TEST(Solutions, ReachTheirMapGoals) {
  const auto solutions = Solutions();
  ASSERT_FALSE(solutions.empty());
  for (const Solution& s : solutions) {
    SCOPED_TRACE(s.file.toStdString());
    // The route tool writes the last step's tick as "# ticks N".
    QFile file(SolutionsDir() + "/" + s.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto ticks = QRegularExpression(QStringLiteral("# ticks (\\d+)")).match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(ticks.hasMatch());

    QProcess sim;
    sim.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-sim"),
              {QString::fromStdString(test::BuiltGameDir()) + "/map/" + s.campaign, QStringLiteral("--map"),
               QString::number(s.map), QStringLiteral("--input"), SolutionsDir() + "/" + s.file,
               QStringLiteral("--ticks"), QString::number(ticks.captured(1).toInt() + 50),
               QStringLiteral("--expect-goal")});
    ASSERT_TRUE(sim.waitForFinished(120000));
    const std::string err = test::WithoutSanitizerNotes(sim.readAllStandardError().toStdString());
    EXPECT_EQ(sim.exitCode(), 0) << err;
    // Its first line names the map it played.
    const QRegularExpression goal(QStringLiteral("^goal \\d+ %1 ").arg(s.map));
    EXPECT_TRUE(goal.match(QString::fromStdString(err)).hasMatch()) << err;
  }
}

}  // namespace
}  // namespace quorvex
