// The lobby's rules without connections: capacity, countdown texts, the
// address and number boxes, the command line.
#include <gtest/gtest.h>

#include "core/play/tick.h"
#include "net/command_line.h"
#include "net/lobby.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using test::W;

TStartPoint Start(int32_t side) {
  TStartPoint p;
  p.side = side;
  return p;
}

TEST(Lobby, SideFits) {
  struct Case {
    std::vector<uint8_t> slotSides;
    std::vector<int32_t> startSides;
    int32_t asked;
    bool fits;
  };
  const Case cases[] = {
      // Two on side 1, one side-1 point and one open point: fits; without the open one: not.
      {{1, 1}, {1, 0}, -1, true},
      {{1, 1}, {1}, -1, false},
      {{1, 1}, {1, 2}, -1, false},  // another side's point does not help
      {{1}, {1, 0}, 1, true},       // the asked side counts as one more
      {{1}, {1}, 1, false},
      {{1, 2}, {0, 0}, 3, false},   // three players, two open points
      {{0, 0, 0}, {}, 0, true},     // no sides, nobody to place
      {{}, {40, 40}, 2, true},      // a point side beyond 16 is open to any
      {{}, {-5}, 1, true},          // so is a negative one
      {{16}, {16}, 16, false},
      {{16}, {16, 0}, 16, true},
  };
  for (const Case& c : cases) {
    LobbyState roster;
    for (size_t i = 0; i < c.slotSides.size(); ++i) roster.sides[i] = c.slotSides[i];
    std::vector<TStartPoint> starts;
    for (int32_t s : c.startSides) starts.push_back(Start(s));
    EXPECT_EQ(SideFits(roster, starts, c.asked), c.fits)
        << "slots " << c.slotSides.size() << " starts " << c.startSides.size() << " asked " << c.asked;
  }
}

TEST(Lobby, HelloSideAboveSixteenIsSideOne) {
  EXPECT_EQ(HelloSide(0), 0);
  EXPECT_EQ(HelloSide(8), 8);
  EXPECT_EQ(HelloSide(16), 16);
  EXPECT_EQ(HelloSide(17), 1);
  EXPECT_EQ(HelloSide(255), 1);
}

TEST(Lobby, TimeLeftTexts) {
  struct Case {
    int64_t ticks;
    int32_t speed;
    const char* text;
  };
  const Case cases[] = {
      {3000, 40, " (осталось 2:00)"},
      {1499, 40, " (осталось 0:00)"},  // 59.96 s: 0 whole minutes, 60 rounded seconds
      {900, 70, " (осталось 1:03)"},
      {25, 100, " (осталось 0:02)"},   // 2.5 s rounds to even
      {35, 100, " (осталось 0:04)"},   // 3.5 s rounds to even
  };
  for (const Case& c : cases) EXPECT_EQ(TimeLeftText(c.ticks, c.speed), W(c.text)) << c.ticks;
}

TEST(Lobby, ClientCountdownInTheLobbyCaption) {
  test::TempGameDir dir;
  dir.Write("map/room.mmc", nettest::OpenRoomCampaign());
  nettest::Instance client(dir.Path(), dir.PathOf("map/room.mmc"));
  Session& s = *client;
  ASSERT_FALSE(s.game.IsHost);  // the first showing of the lobby left host mode
  EXPECT_EQ(client.view.lobbyShown, 1);

  s.received.map_name = "Caves";
  s.received.speed = 40;
  s.received.countdown = 3001;
  s.WaitTimerTimer();
  EXPECT_EQ(client.view.lobbyCaption, W("Настройки игры - Caves (осталось 2:00)"));
  EXPECT_EQ(s.received.countdown, 3000);

  s.received.countdown = 1500;
  s.WaitTimerTimer();
  EXPECT_EQ(client.view.lobbyCaption, W("Настройки игры - Caves (осталось 0:00)"));

  s.received.map_name.clear();
  s.received.countdown = -1;
  s.WaitTimerTimer();
  EXPECT_EQ(client.view.lobbyCaption, W("Настройки игры - <соединение отсутствует>"));
}

TEST(Lobby, HelloEvery) {
  EXPECT_EQ(HelloEvery(40), 500);
  EXPECT_EQ(HelloEvery(100), 200);
  EXPECT_EQ(HelloEvery(70), 286);
  EXPECT_EQ(HelloEvery(50000), 0);  // never, rather than a division by zero
  EXPECT_EQ(HelloEvery(0), 0);
}

TEST(Lobby, AddressBox) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"10.0.0.5:4100", "10.0.0.5", 4100},
      {"10.0.0.5", "10.0.0.5", 4000},
      {"10.0.0.5:4100\r\n", "10.0.0.5", 4000},  // "4100\r" is not a number
      {"10.0.0.5:41000\r\n", "10.0.0.5", 41000},
      {"host:x", "host", 4000},
      {"host:70000", "host", 4000},
      {"host:", "host", 4000},
      {"a:1:2", "a", 4000},  // the first colon splits; "1:2" is not a number
  };
  for (const Case& c : cases) {
    const ServerAddress a = ParseAddress(c.text, 4000);
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
}

TEST(Lobby, NumberBoxes) {
  EXPECT_EQ(BoxNumber("70"), 70);
  EXPECT_EQ(BoxNumber(" -3"), -3);
  EXPECT_EQ(BoxNumber("2147483647"), 2147483647);
  EXPECT_EQ(BoxNumber("-2147483648"), INT32_MIN);
  EXPECT_FALSE(BoxNumber("2147483648"));
  EXPECT_FALSE(BoxNumber("7 "));
  EXPECT_FALSE(BoxNumber(""));
  EXPECT_FALSE(BoxNumber("-"));
  EXPECT_EQ(SpeedOfBox("fast"), 40);
  EXPECT_EQ(SpeedOfBox("30"), 30);
  // The 16-bit wire field takes a number beyond it at its nearest end.
  EXPECT_EQ(SpeedOfBox("65535"), 65535);
  EXPECT_EQ(SpeedOfBox("70000"), 65535);
  EXPECT_EQ(SpeedOfBox("-1"), 0);
}

TEST(Lobby, EditedSpeedKeepsToTheSlidersRange) {
  const struct {
    const char* text;
    std::optional<int32_t> speed;
  } cases[] = {
      {"70", 70},   {"40", 40},   {"500", 500}, {"39", 40},   {"501", 500},  {"0", 40},
      {"-70", 40},  {"+90", 90},  {" 100 ", 100}, {"0100", 100}, {"70000", 500},
      {"41248", 500}, {"99999999999999999999", 500},
      {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt}, {"7 0", std::nullopt},
      {"fast", std::nullopt}, {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EditedSpeed(c.text), c.speed) << '"' << c.text << '"';
}

TEST(Lobby, OwnSlotOutsideTheRosterIsNoSlot) {
  LobbyState s;
  s.slot_count = 3;
  s.your_slot = 2;
  EXPECT_EQ(OwnSlotOf(s), 2);
  s.your_slot = 3;
  EXPECT_EQ(OwnSlotOf(s), -1);
  s.your_slot = 200;
  s.slot_count = 16;
  EXPECT_EQ(OwnSlotOf(s), -1);
}

TEST(Lobby, RosterSetupTakesKnownCharacters) {
  LobbyState s;
  s.slot_count = 2;
  s.names = {"A", "B"};
  s.sides[0] = 1;
  s.sides[1] = 2;
  s.chars[0] = 1;
  s.chars[1] = 60000;
  std::array<int32_t, MaxSlots> sockets;
  sockets.fill(-1);
  sockets[1] = 7;
  const GameSetup setup = RosterSetup(s, *test::ShippedCatalogue(), sockets, 1);
  ASSERT_EQ(setup.roster.size(), 2u);
  EXPECT_EQ(setup.roster[0].character, 1);
  EXPECT_EQ(setup.roster[1].character, 0);  // beyond group 0: the first character
  EXPECT_EQ(setup.roster[1].socket, 7);
  EXPECT_EQ(setup.ownSlot, 1);
}

TEST(Lobby, SideTables) {
  EXPECT_EQ(SideListCaption(0), W("Нет"));
  EXPECT_EQ(SideMenuCaption(4), W("(4) Коричневый"));
  EXPECT_EQ(SideColour(6), 0x007EFDu);
  EXPECT_FALSE(SideColour(9));
  EXPECT_FALSE(SideMenuCaption(0));
  EXPECT_FALSE(SideListCaption(-1));
}

// A host and a client in one process: the side the host gives the client in
// its slot menu survives the client's next change of its own details.
TEST(LobbyRoster, ClientKeepsTheSideTheHostGaveIt) {
  test::TempGameDir dir;
  dir.Write("map/room.mmc", nettest::OpenRoomCampaign());
  SessionOptions anyPort;
  anyPort.port = 0;
  nettest::Instance host(dir.Path(), dir.PathOf("map/room.mmc"), anyPort, "Host");
  host.Host();
  ASSERT_TRUE(nettest::PumpUntil([&] { return host->received.slot_count == 1; }));
  nettest::Instance client(dir.Path(), dir.PathOf("map/room.mmc"), anyPort, "Guest");
  client->form.side = 2;
  client.Join(*host);
  ASSERT_TRUE(nettest::PumpUntil([&] { return client->received.slot_count == 2; }));
  ASSERT_EQ(client->received.your_slot, 1);
  EXPECT_EQ(client->form.side, 2);

  host->SetSlotSide(1, 5);
  ASSERT_TRUE(nettest::PumpUntil([&] { return client->received.sides[1] == 5; }));
  EXPECT_EQ(client->form.side, 5) << "the side list shows the host's choice";

  client->form.name = "Guest2";
  client->EditNameChange();
  ASSERT_TRUE(nettest::PumpUntil([&] { return host->roster.names[1] == "Guest2"; }));
  EXPECT_EQ(host->roster.sides[1], 5) << "the hello must not undo the host's change";
  ASSERT_TRUE(nettest::PumpUntil([&] { return client->received.names[1] == "Guest2"; }));
  EXPECT_EQ(client->received.sides[1], 5);
  EXPECT_EQ(client->form.side, 5);

  // A side the client picks itself afterwards still reaches the host.
  client->form.side = 3;
  client->EditNameChange();
  ASSERT_TRUE(nettest::PumpUntil([&] { return host->roster.sides[1] == 3; }));
  ASSERT_TRUE(nettest::PumpUntil([&] { return client->received.sides[1] == 3; }));
  EXPECT_EQ(client->form.side, 3);
  // The host's own client follows its slot the same way.
  host->SetSlotSide(0, 7);
  ASSERT_TRUE(nettest::PumpUntil([&] { return host->received.sides[0] == 7; }));
  EXPECT_EQ(host->form.side, 7);
}

TEST(CommandLine, Parameters) {
  const CommandLine none = ReadCommandLine({});
  EXPECT_TRUE(none.campaign.empty());
  EXPECT_EQ(none.matchTicks, -1);
  EXPECT_FALSE(none.DedicatedServer());
  EXPECT_EQ(none.idleMatchTicks, 10);
  EXPECT_EQ(none.port, 4000);
  EXPECT_FALSE(none.speed);

  const CommandLine all = ReadCommandLine({"map/a.mmc", "0", "20", "4100", "40"});
  EXPECT_EQ(all.campaign, "map/a.mmc");
  EXPECT_TRUE(all.DedicatedServer());  // 0: a server without a match limit
  EXPECT_EQ(all.idleMatchTicks, 20);
  EXPECT_EQ(all.port, 4100);
  EXPECT_EQ(all.speed, 40);

  const CommandLine words = ReadCommandLine({"a.mmc", "many", "x", "y", "z"});
  EXPECT_FALSE(words.DedicatedServer());
  EXPECT_EQ(words.idleMatchTicks, 10);
  EXPECT_EQ(words.port, 4000);
  EXPECT_FALSE(words.speed);
}

}  // namespace
}  // namespace quorvex
