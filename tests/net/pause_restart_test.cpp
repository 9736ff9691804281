// A host's pause and a single player's restart of the map being played,
// with the host, its own client and other clients in one process.
#include "core/game/world_hash.h"
#include "core/world/groups.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"
#include "tests/game/scenario.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpUntil;

// Two maps of one level: the player starts at (2, 2); map "One"'s goal lies
// two cells to the right, map "Two" holds the goal far away and a start
// point at (3, 12) as well.
std::string TwoMaps() {
  std::string text;
  text += "One\r\nThe first map.~\r\n#\r\n" + scenario::CellLine({});
  text += "S 0 0 2 2\r\nO 24 0 4 2 0 0 0 0 0 0\r\n$\r\n";
  text += "Two\r\nThe second map.~\r\n#\r\n" + scenario::CellLine({});
  text += "S 0 0 3 12\r\nO 24 0 30 20 0 0 0 0 0 0\r\n$\r\n";
  return text;
}

class PauseAndRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    nettest::EnsureApp();
    dir.Write("map/room.mmc", nettest::OpenRoomCampaign());
    dir.Write("map/two.mmc", TwoMaps());
  }

  std::unique_ptr<Instance> Make(const std::string& name, const std::string& campaign = "map/room.mmc") {
    return std::make_unique<Instance>(dir.Path(), dir.PathOf(campaign), SessionOptions{}, name);
  }
  // A host whose own client holds slot 0, its game started.
  std::unique_ptr<Instance> StartedHost(const std::string& campaign = "map/room.mmc") {
    auto host = Make("Host", campaign);
    host->Host();
    EXPECT_TRUE(PumpUntil([&] { return (*host)->received.slot_count == 1; }));
    return host;
  }
  std::unique_ptr<Instance> Joined(Instance& host, const std::string& name) {
    auto client = Make(name);
    client->Join(*host);
    EXPECT_TRUE(PumpUntil([&] { return host->roster.slot_count == 2; }));
    return client;
  }
  static void Start(Instance& host, const std::vector<Instance*>& all) {
    host->DoStartClick();
    ASSERT_TRUE(PumpUntil([&] {
      for (Instance* i : all) {
        if (!i->game().GameRunning || i->game().LocalPlayer == nullptr) return false;
      }
      return true;
    }));
  }
  // One timer event of the host; true when every machine then stepped to n.
  static bool TickTo(Instance& host, const std::vector<Instance*>& all, int32_t n) {
    host->Timer1Timer(true);
    return PumpUntil([&] {
      for (Instance* i : all) {
        if (i->game().TickCount != n) return false;
      }
      return true;
    });
  }
  // Runs the host's timer a few times and lets the messages travel: what a
  // pause must not turn into steps anywhere.
  static void TimerEvents(Instance& host, int count) {
    for (int i = 0; i < count; ++i) {
      host->Timer1Timer(true);
      nettest::PumpFor(5);
    }
  }

  test::TempGameDir dir;
};

TEST_F(PauseAndRestart, APausedSinglePlayerStopsTheWorldAndGoesOnWhenResumed) {
  auto host = StartedHost();
  Start(*host, {host.get()});
  ASSERT_TRUE(TickTo(*host, {host.get()}, 1));
  ASSERT_TRUE((*host)->CanPause());
  ASSERT_TRUE((*host)->SetPaused(true));
  // The right arrow is held all along: only steps move the figure.
  host->view.heldWord = scenario::Move(DirRight);
  Game& g = host->game();
  const int32_t x = g.objects.Get(g.LocalPlayer->obj)->x;
  TimerEvents(*host, 8);
  EXPECT_EQ(g.TickCount, 1);
  EXPECT_EQ(g.objects.Get(g.LocalPlayer->obj)->x, x);

  EXPECT_FALSE((*host)->SetPaused(false));
  EXPECT_FALSE((*host)->Paused());
  for (int32_t n = 2; n <= 9; ++n) ASSERT_TRUE(TickTo(*host, {host.get()}, n));
  EXPECT_GT(g.objects.Get(g.LocalPlayer->obj)->x, x);
}

TEST_F(PauseAndRestart, AHostsPauseHoldsEveryMachineAndAClientCannotPause) {
  auto host = StartedHost();
  auto client = Joined(*host, "Bob");
  const std::vector<Instance*> all{host.get(), client.get()};
  Start(*host, all);
  ASSERT_TRUE(TickTo(*host, all, 1));

  // A client's pause is refused and changes nothing: the host's ticks go on.
  EXPECT_FALSE((*client)->CanPause());
  EXPECT_FALSE((*client)->SetPaused(true));
  EXPECT_FALSE((*client)->Paused());
  ASSERT_TRUE(TickTo(*host, all, 2));

  ASSERT_TRUE((*host)->SetPaused(true));
  TimerEvents(*host, 5);
  for (Instance* i : all) EXPECT_EQ(i->game().TickCount, 2);

  (*host)->SetPaused(false);
  ASSERT_TRUE(TickTo(*host, all, 3));
  EXPECT_EQ(WorldHash(host->game()), WorldHash(client->game()));
}

TEST_F(PauseAndRestart, NoPauseOutsideARunningGameAndAStartEndsIt) {
  auto host = StartedHost();
  EXPECT_FALSE((*host)->SetPaused(true));  // still in the lobby
  Start(*host, {host.get()});
  ASSERT_TRUE((*host)->SetPaused(true));
  (*host)->N2Click(true);
  ASSERT_TRUE(PumpUntil([&] { return host->game().GameRunning && host->game().TickCount == 0; }));
  EXPECT_FALSE((*host)->Paused());
  EXPECT_TRUE(TickTo(*host, {host.get()}, 1));
}

TEST_F(PauseAndRestart, RestartingTheMapStartsTheSecondMapAgainWithANewFigure) {
  auto host = StartedHost("map/two.mmc");
  Start(*host, {host.get()});
  Game& g = host->game();
  ASSERT_EQ(g.CurrentMapIndex, 0);
  // Walk into map One's goal.
  host->view.heldWord = scenario::Move(DirRight);
  for (int32_t n = 1; n <= 60 && g.CurrentMapIndex == 0; ++n) ASSERT_TRUE(TickTo(*host, {host.get()}, n)) << n;
  ASSERT_EQ(g.CurrentMapIndex, 1);
  host->view.heldWord = NoInput;
  ASSERT_TRUE(TickTo(*host, {host.get()}, g.TickCount + 1));

  // The player has been through a map and lost its figure.
  ASSERT_NE(g.LocalPlayer, nullptr);
  const uint32_t oldSerial = g.LocalPlayer->serial;
  EXPECT_EQ(g.LocalPlayer->a[ItemWin], 1);
  g.LocalPlayer->gold = 40;
  TMazeObject* dead = g.objects.Get(g.LocalPlayer->obj);
  ASSERT_NE(dead, nullptr);
  dead->x = 20;
  dead->act = act_destroy;
  const int32_t startsBefore = g.MapStarts;

  ASSERT_TRUE((*host)->CanRestartMap());
  ASSERT_TRUE((*host)->RestartMap());
  ASSERT_TRUE(PumpUntil([&] {
    return g.GameRunning && g.LocalPlayer != nullptr && g.LocalPlayer->serial != oldSerial;
  }));
  // One map start, on map Two: map One is not played again.
  EXPECT_EQ(g.MapStarts, startsBefore + 1);
  EXPECT_EQ(g.CurrentMapIndex, 1);
  EXPECT_EQ(g.MapIndex, 1);
  EXPECT_EQ(g.TickCount, 0);
  const TPlayer& p = *g.LocalPlayer;
  EXPECT_EQ(p.name, "Host");
  EXPECT_EQ(p.gold, 0);
  EXPECT_EQ(p.a[ItemWin], 0);
  const TMazeObject* figure = g.objects.Get(p.obj);
  ASSERT_NE(figure, nullptr);
  EXPECT_NE(figure->act, act_destroy);
  EXPECT_EQ(figure->mp, 1);
  EXPECT_EQ(figure->x, 3);
  EXPECT_EQ(figure->y, 12);
  EXPECT_TRUE(TickTo(*host, {host.get()}, 1));

  // The next ordinary restart begins the campaign at its first map again.
  (*host)->N2Click(true);
  ASSERT_TRUE(PumpUntil([&] { return g.GameRunning && g.MapStarts == startsBefore + 2; }));
  EXPECT_EQ(g.CurrentMapIndex, 0);
  EXPECT_TRUE(host->view.errors.empty());
}

TEST_F(PauseAndRestart, OnlyASinglePlayerRestartsTheMap) {
  auto host = StartedHost();
  EXPECT_FALSE((*host)->CanRestartMap());  // no game yet
  auto client = Joined(*host, "Bob");
  const std::vector<Instance*> all{host.get(), client.get()};
  Start(*host, all);
  ASSERT_TRUE(TickTo(*host, all, 1));
  const int32_t starts = host->game().MapStarts;
  EXPECT_FALSE((*host)->CanRestartMap());
  EXPECT_FALSE((*host)->RestartMap());
  EXPECT_FALSE((*client)->RestartMap());
  ASSERT_TRUE(TickTo(*host, all, 2));
  EXPECT_EQ(host->game().MapStarts, starts);
}

}  // namespace
}  // namespace quorvex
