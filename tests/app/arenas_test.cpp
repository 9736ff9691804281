// The shipped arenas: with their sides full, every player starts in its own
// side's camp or on one of the few points open to every side (which players
// of the other sides need), never in another side's camp, and on a cell of
// its own.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

struct Arena {
  const char* file;
  QString sides;                                  // --sides for 16 slots
  std::function<bool(int side, int x, int y)> inCamp;
};

TEST(Arenas, EverySideStartsInItsOwnCamp) {
  const Arena arenas[] = {
      // Two sides: side 1 in the west camp, side 2 in the east one.
      {"arena_duel.mmc", "1,1,1,1,1,1,1,1,2,2,2,2,2,2,2,2",
       [](int side, int x, int y) {
         return (side == 1 ? x <= 8 : x >= 32) || (x == 20 && (y == 4 || y == 20));
       }},
      // Four sides, one corner each: 1 top left, 2 top right, 3 bottom left, 4 bottom right.
      {"arena_cross.mmc", "1,2,3,4,1,2,3,4,1,2,3,4,1,2,3,4",
       [](int side, int x, int y) {
         const bool west = x <= 9, east = x >= 31, north = y <= 7, south = y >= 17;
         const bool open = (y == 12 && (x == 14 || x == 26)) || (x == 20 && (y == 5 || y == 19));
         return open || (side == 1   ? west && north
                         : side == 2 ? east && north
                         : side == 3 ? west && south
                                     : east && south);
       }},
      // Everyone against everyone: any side, anywhere but the middle.
      {"arena_coliseum.mmc", "1,2,3,4,5,6,7,8,1,2,3,4,5,6,7,8",
       [](int, int x, int y) { return x < 17 || x > 23 || y < 10 || y > 14; }},
  };
  for (const Arena& arena : arenas) {
    SCOPED_TRACE(arena.file);
    QProcess sim;
    sim.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-sim"),
              {QString::fromStdString(test::BuiltGameDir() + "/map/" + arena.file), QStringLiteral("--slots"),
               QStringLiteral("16"), QStringLiteral("--sides"), arena.sides, QStringLiteral("--state")});
    ASSERT_TRUE(sim.waitForFinished(60000));
    ASSERT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    const QJsonObject state = QJsonDocument::fromJson(sim.readAllStandardOutput()).object();
    const QJsonArray players = state["players"].toArray();
    ASSERT_EQ(players.size(), 16);
    std::set<std::pair<int, int>> cells;
    for (const QJsonValue object : state["maps"][0]["levels"][0]["objects"].toArray()) {
      if (object["t"].toInt() != 0) continue;
      const int slot = object["player"].toInt();
      const int side = players[slot]["side"].toInt();
      const int x = object["x"].toInt(), y = object["y"].toInt();
      EXPECT_TRUE(arena.inCamp(side, x, y)) << "slot " << slot << " of side " << side << " at " << x << "," << y;
      cells.insert({x, y});
    }
    EXPECT_EQ(cells.size(), 16u);
  }
}

}  // namespace
}  // namespace quorvex
