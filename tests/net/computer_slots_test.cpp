// Computer players on a dedicated server: the fill that gives way to people,
// the operator's `computer` command, and a coliseum of computer players whose
// words travel in the tick messages, every machine in step.
#include <QFile>

#include <algorithm>
#include <cstdlib>

#include "core/game/world_hash.h"
#include "core/world/text.h"
#include "tests/net/server_fixture.h"

namespace quorvex {
namespace {

class ComputerSlots : public nettest::ServerFixture {
 protected:
  void SetUp() override { OpenFolder(false); }

  // The server plays the shipped coliseum (under the fixture's name).
  Session& StartColiseum(int32_t fill) {
    for (const char* ext : {"", ".txt"}) {
      QFile file(QString::fromStdString(test::BuiltGameDir() + "/map/arena_coliseum.mmc" + ext));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      dir.Write(std::string("map/room.mmc") + ext, file.readAll().toStdString());
    }
    SessionOptions options;
    options.matchTicks = 100000;
    options.idleMatchTicks = 100000;
    options.speed = 40;
    Session& s = StartServer(options);
    s.SetComputerFill(fill);
    return s;
  }
  int32_t ComputerCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < MaxSlots; ++i) n += server->ComputerAt(i) != nullptr ? 1 : 0;
    return n;
  }
  // Server ticks until every client plays the game the server plays.
  bool AllPlaying() {
    for (int i = 0; i < 40; ++i) {
      bool all = true;
      for (auto& c : clients) all = all && c->game().GameRunning && c->game().TickCount == server->game.TickCount;
      if (all && server->game.Players.size() >= clients.size()) return true;
      server->Timer1Timer(true);
      nettest::PumpFor(5);
    }
    return false;
  }
};

TEST_F(ComputerSlots, TheFillGivesWayToPeopleAndTheOperatorAddsAndRemoves) {
  Session& s = StartColiseum(3);
  EXPECT_EQ(ComputerCount(), 3);
  EXPECT_EQ(Utf8FromCp1251(s.roster.names[0]), "Компьютер 1");
  EXPECT_NE(s.roster.sides[0], 0);
  // A person joins: he takes the first slot nobody has, and the fill gives
  // up its last computer player for him.
  Join("Anna");
  ASSERT_TRUE(nettest::PumpUntil([&] { return ComputerCount() == 2; }));
  const int32_t anna = 3;
  EXPECT_GE(s.game.SlotSockets[anna], 0);
  EXPECT_EQ(s.ComputerAt(2), nullptr);
  EXPECT_EQ(s.roster.sides[2], 0);
  EXPECT_EQ(s.roster.slot_count, 4);

  struct Case {
    const char* line;
    std::string answer;
  };
  const std::string help = ConsoleHelp() + "\n";
  const std::vector<Case> cases = {
      {"computer add 2 master", "computer player in slot 2\n"},
      {"computer add 9", help},
      {"computer add 2 expert", help},
      {"computer remove 2", "removed the computer player of slot 2\n"},
      {"computer remove 2", "slot 2 has no computer player\n"},
      {"computer remove 3", "slot 3 has no computer player\n"},
      {"computer", help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(console->Execute(c.line, "control"), c.answer);
  }
  // The operator's computer player stays when a person leaves; the fill
  // comes back.
  EXPECT_EQ(console->Execute("computer add 4 novice", "control"), "computer player in slot 2\n");
  clients.clear();
  ASSERT_TRUE(nettest::PumpUntil([&] { return s.game.SlotSockets[anna] < 0; }));
  EXPECT_EQ(ComputerCount(), 4);
  EXPECT_EQ(s.roster.sides[2], 4);
  EXPECT_EQ(Utf8FromCp1251(s.roster.names[3]), "Компьютер 4");
}

// Fourteen computer players and two people (bots that send nothing) on the
// coliseum: the clients step the same world as the server at every tick.
// 400 ticks here; QUORVEX_COMPUTER_TICKS=10000 runs a long match by hand.
TEST_F(ComputerSlots, ComputerPlayersOfTheServerKeepEveryMachineInStep) {
  Session& s = StartColiseum(MaxSlots);
  Join("Anna", 1);
  Join("Boris", 2);
  ASSERT_TRUE(nettest::PumpUntil([&] { return ComputerCount() == MaxSlots - 2; }));
  // The match starts again with the computer players in it.
  EXPECT_EQ(console->Execute("restart", "control"), "restarted\n");
  ASSERT_TRUE(AllPlaying());
  ASSERT_EQ(s.game.Players.size(), static_cast<size_t>(MaxSlots));
  std::vector<std::pair<int32_t, int32_t>> starts;
  for (int32_t i = 0; i < MaxSlots; ++i) {
    const TMazeObject* f = s.game.objects.Get(s.game.Players[i]->obj);
    starts.emplace_back(f->x, f->y);
  }
  const char* longRun = std::getenv("QUORVEX_COMPUTER_TICKS");
  const int ticks = longRun != nullptr ? std::max(1, std::atoi(longRun)) : 400;
  for (int tick = 0; tick < ticks; ++tick) {
    s.Timer1Timer(true);
    const int32_t n = s.game.TickCount;
    ASSERT_TRUE(nettest::PumpUntil([&] {
      for (auto& c : clients) {
        if (c->game().TickCount != n) return false;
      }
      return true;
    })) << "tick " << n;
    for (auto& c : clients) ASSERT_EQ(WorldHash(c->game()), WorldHash(s.game)) << "tick " << n;
  }
  // The computer players played: most of them have left their start points.
  int32_t moved = 0;
  for (int32_t i = 0; i < MaxSlots; ++i) {
    if (s.ComputerAt(i) == nullptr) continue;
    const TMazeObject* f = s.game.objects.Get(s.game.Players[i]->obj);
    moved += f != nullptr && std::make_pair(f->x, f->y) != starts[i] ? 1 : 0;
  }
  EXPECT_GE(moved, 10);
}

}  // namespace
}  // namespace quorvex
