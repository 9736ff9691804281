// A dedicated server against peers that cost it more than a player should:
// restarts asked for during a restart, a player flooding hellos, an address
// guessing passwords or holding many connections, players who never play,
// and the server's stop. A server and clients of ours in one process over
// loopback, with the server's event log in a file.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "core/game/world_hash.h"
#include "net/ban_list.h"
#include "net/event_log.h"
#include "net/operator_console.h"
#include "tests/net/net_fixture.h"
#include "tests/net/server_fixture.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpFor;
using nettest::PumpUntil;
using nettest::RawPeer;

// A raw peer from a loopback address of its choice (127.0.0.2 is another
// address of this machine as far as the server can tell).
struct PeerFrom : RawPeer {
  PeerFrom(uint16_t port, const char* from) : RawPeer(0) {
    socket.abort();
    socket.bind(QHostAddress(QString::fromLatin1(from)), 0);
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  }
};

// A peer that sends as fast as the network takes it, outside the event
// loop, and counts what it is sent.
struct FloodPeer {
  int fd = -1;
  size_t received = 0;
  size_t sent = 0;

  explicit FloodPeer(uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~FloodPeer() {
    if (fd >= 0) ::close(fd);
  }
  FloodPeer(const FloodPeer&) = delete;
  FloodPeer& operator=(const FloodPeer&) = delete;

  // Sends copies of `bytes` until the network takes no more (at most `most`
  // bytes); a copy the network took in part goes on first the next time.
  // False when the connection is gone.
  bool SendWhileItTakes(const Bytes& bytes, size_t most) {
    for (size_t n = 0; n < most;) {
      if (unsent.empty()) unsent = bytes;
      const ssize_t r = ::send(fd, unsent.data(), unsent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (r < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      sent += static_cast<size_t>(r);
      n += static_cast<size_t>(r);
      unsent.erase(unsent.begin(), unsent.begin() + r);
    }
    return true;
  }
  // Sends what is left of a copy; true once nothing is left.
  bool Flush() {
    while (!unsent.empty()) {
      const ssize_t r = ::send(fd, unsent.data(), unsent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (r <= 0) return false;
      sent += static_cast<size_t>(r);
      unsent.erase(unsent.begin(), unsent.begin() + r);
    }
    return true;
  }
  Bytes unsent;
  // Reads what has arrived; false when the server has closed the connection.
  bool Drain() {
    char buffer[65536];
    for (;;) {
      const ssize_t r = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (r > 0) {
        received += static_cast<size_t>(r);
        continue;
      }
      return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
};

class ServerGuard : public nettest::ServerFixture {
 protected:
  void SetUp() override { OpenFolder(false); }

  // A dedicated server of the open room with 40 ms ticks, matches of
  // matchTicks and 2 idle ticks, its event log and console.
  Session& StartServer(int32_t matchTicks = 1000, PeerLimits limits = {}) {
    SessionOptions options;
    options.matchTicks = matchTicks;
    options.idleMatchTicks = 2;
    options.speed = 40;
    options.limits = limits;
    return ServerFixture::StartServer(options);
  }
  // The server's ticks until every client plays at its tick 0.
  bool AllPlaying() {
    for (int i = 0; i < 20; ++i) {
      bool all = true;
      for (auto& c : clients) all = all && c->game().GameRunning && c->game().TickCount == server->game.TickCount;
      if (all && server->game.Players.size() >= clients.size()) return true;
      server->Timer1Timer(true);
      PumpFor(5);
    }
    return false;
  }
  // One server tick, which every client steps too, in the same world.
  void Tick() {
    server->Timer1Timer(true);
    const int32_t n = server->game.TickCount;
    ASSERT_TRUE(PumpUntil([&] {
      for (auto& c : clients) {
        if (c->game().TickCount != n) return false;
      }
      return true;
    })) << "tick " << n;
    for (auto& c : clients) ASSERT_EQ(WorldHash(c->game()), WorldHash(server->game)) << "tick " << n;
  }
  std::vector<QJsonObject> Disconnections(const char* reason) {
    std::vector<QJsonObject> found;
    for (const QJsonObject& o : EventsNamed("disconnection")) {
      if (o.value("reason").toString() == QLatin1String(reason)) found.push_back(o);
    }
    return found;
  }
};

// A restart asked for while one is under way (the match has just ended, or
// another control connection asked a moment before) is not run again: the
// clients, who take the message after a restart's tick for the start's
// roster, get exactly one, and play on in step.
TEST_F(ServerGuard, RestartAskedForDuringARestartRunsOnce) {
  for (const bool matchOver : {false, true}) {
    SCOPED_TRACE(matchOver ? "the match ends" : "the operator restarts");
    TearDown();
    SetUp();
    Session& s = StartServer(matchOver ? 6 : 1000);
    Join("A");
    Join("B");
    ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2; }));
    ASSERT_TRUE(AllPlaying());
    for (int i = 0; i < (matchOver ? 6 : 3); ++i) Tick();

    // The second request comes from the event loop, while the restart waits
    // for its tick to go out.
    const size_t restarts = EventsNamed("restart").size();
    std::string second;
    QTimer::singleShot(1, [&] { second = console->Execute("restart", "control"); });
    if (matchOver) {
      s.Timer1Timer(true);  // the match is over: the server restarts
    } else {
      EXPECT_EQ(console->Execute("restart", "control"), "restarted\n");
    }
    EXPECT_EQ(second, "a restart is under way\n");
    EXPECT_EQ(EventsNamed("restart").size(), restarts + 1);

    ASSERT_TRUE(PumpUntil([&] {
      for (auto& c : clients) {
        if (!c->game().GameRunning || c->game().TickCount != 0) return false;
      }
      return true;
    }));
    for (int i = 0; i < 4; ++i) Tick();
    for (auto& c : clients) {
      EXPECT_TRUE((*c)->ClientOpen());
      EXPECT_TRUE(c->view.errors.empty()) << c->LastError();
    }
    // A restart asked for after it runs as usual.
    EXPECT_EQ(console->Execute("restart", "control"), "restarted\n");
    ASSERT_TRUE(AllPlaying());
    Tick();
  }
}

// A player in the lobby sends hellos as fast as the network takes them
// while the others play: the roster takes a few of them a second (the last
// one in the end), what the server holds of the flood stays small, and
// every tick reaches the players.
TEST_F(ServerGuard, HelloFloodCostsTheServerABoundedShare) {
  Session& s = StartServer();
  Join("A");
  Join("B");
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2; }));
  ASSERT_TRUE(AllPlaying());

  FloodPeer flood(s.ServerPort());
  ASSERT_GE(flood.fd, 0);
  ASSERT_TRUE(flood.SendWhileItTakes(EncodeHello(nettest::HelloOf("Flood", 1)), HelloSize));
  ASSERT_TRUE(PumpUntil([&] { return s.roster.names[2] == "Flood"; }));
  ASSERT_TRUE(PumpUntil([&] { return flood.Drain() && flood.received >= StateSize; }));
  flood.received = 0;

  Bytes burst;
  for (int i = 0; i < 64; ++i) {
    const Bytes h = EncodeHello(nettest::HelloOf(i % 2 == 0 ? "Flood1" : "Flood2", 1));
    burst.insert(burst.end(), h.begin(), h.end());
  }
  size_t most = 0;
  int ticks = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1500) {
    ASSERT_TRUE(flood.SendWhileItTakes(burst, 4 << 20));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    most = std::max(most, s.PendingBytes());
    ASSERT_TRUE(flood.Drain());
    if (clock.elapsed() >= 40 * ticks) {
      ++ticks;
      Tick();
    }
  }
  const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  const size_t rosters = flood.received / StateSize;
  RecordProperty("flood_bytes", std::to_string(flood.sent));
  RecordProperty("rosters_sent_back", std::to_string(rosters));
  RecordProperty("most_pending_bytes", std::to_string(most));
  EXPECT_GT(flood.sent, 100u * HelloSize);
  // Four a second, and the first of the next second.
  EXPECT_LE(rosters, static_cast<size_t>(4 * (seconds + 1)) + 1);
  EXPECT_LE(most, 256u * 1024);
  EXPECT_GE(ticks, 30);

  // The flood's last word is the roster's, a second later at most.
  const Bytes last = EncodeHello(nettest::HelloOf("Last", 1));
  ASSERT_TRUE(PumpUntil([&] { return flood.Drain() && flood.Flush(); }));
  flood.unsent = last;
  ASSERT_TRUE(PumpUntil([&] { return flood.Drain() && flood.Flush(); }));
  EXPECT_TRUE(PumpUntil([&] {
    flood.Drain();
    return s.roster.names[2] == "Last";
  }, 3000)) << s.roster.names[2];
  EXPECT_LE(s.PendingBytes(), HelloSize);
  for (auto& c : clients) EXPECT_TRUE(c->view.errors.empty()) << c->LastError();
}

// A hello held back for the end of its second is dropped when a game with
// its sender begins meanwhile: the roster of a running game is fixed, and
// a roster sent during it would be read by the players as ticks.
TEST_F(ServerGuard, AHelloHeldBackIsDroppedWhenTheGameBegins) {
  Session& s = StartServer();
  Join("A");
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 1; }));
  ASSERT_TRUE(AllPlaying());

  // A player who waits in the lobby for the next match renames itself more
  // often than the roster takes it: the last name waits for the second's end.
  FloodPeer late(s.ServerPort());
  ASSERT_GE(late.fd, 0);
  Bytes hellos;
  for (const char* name : {"L1", "L2", "L3", "L4", "L5", "L6"}) {
    const Bytes h = EncodeHello(nettest::HelloOf(name, 1));
    hellos.insert(hellos.end(), h.begin(), h.end());
  }
  late.unsent = hellos;
  ASSERT_TRUE(PumpUntil([&] { return late.Drain() && late.Flush(); }));
  ASSERT_TRUE(PumpUntil([&] { return s.roster.names[1] == "L5"; }));

  // The next match begins before that second is over, with the late player.
  EXPECT_EQ(console->Execute("restart", "control"), "restarted\n");
  ASSERT_TRUE(PumpUntil([&] { return clients[0]->game().GameRunning && clients[0]->game().TickCount == 0; }));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1300) {
    Tick();
    late.Drain();
    PumpFor(40);
  }
  EXPECT_EQ(s.roster.names[1], "L5");
  EXPECT_TRUE((*clients[0])->ClientOpen());
  EXPECT_TRUE(clients[0]->view.errors.empty()) << clients[0]->LastError();
}

// Wrong passwords from one address: the first few are refused one by one,
// then the address is held back (even a right password from it waits) and
// the log names it once; another address gets in meanwhile, and after the
// wait a right password forgets the wrong ones.
TEST_F(ServerGuard, PasswordGuessingIsSlowedAndLoggedOnce) {
  Session& s = StartServer();
  s.form.password = "secret";
  int tries = 0;
  QElapsedTimer clock;
  clock.start();
  // One try: a connection, a hello with `password` if the server lets it
  // say one, and the server's answer (closing, or a roster).
  const auto tryPassword = [&](RawPeer& peer, const std::string& name, const std::string& password) {
    ASSERT_TRUE(PumpUntil([&] { return peer.socket.state() == QAbstractSocket::ConnectedState || peer.Closed(); }));
    if (!peer.Closed()) peer.Send(EncodeHello(nettest::HelloOf(name, 1, password)));
  };
  // Guesses as fast as the server answers, until it holds the address back.
  while (tries < 300 && clock.elapsed() < 3000 && EventsNamed("password_guessing").empty()) {
    RawPeer guess(s.ServerPort());
    tryPassword(guess, "Guess", "guess" + std::to_string(tries));
    ASSERT_TRUE(PumpUntil([&] { return guess.Closed(); }, 2000));
    ++tries;
  }
  // It keeps guessing while it is held back: none of these is checked.
  for (int i = 0; i < 50; ++i, ++tries) {
    RawPeer guess(s.ServerPort());
    tryPassword(guess, "Guess", "again");
    ASSERT_TRUE(PumpUntil([&] { return guess.Closed(); }, 2000));
  }
  const auto refused = EventsNamed("hello_refused");
  EXPECT_EQ(refused.size(), 5u);
  const auto guessing = EventsNamed("password_guessing");
  ASSERT_EQ(guessing.size(), 1u);
  EXPECT_EQ(guessing[0].value("address").toString(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(tries, 56);
  // Six checked of 56 tries; the log has no line for the others.
  EXPECT_LE(EventsNamed("connection").size(), 6u);

  // The right password from the guessing address waits too; from another
  // address it gets in.
  RawPeer right(s.ServerPort());
  tryPassword(right, "Right", "secret");
  EXPECT_TRUE(PumpUntil([&] { return right.Closed(); }, 2000));
  PeerFrom other(s.ServerPort(), "127.0.0.2");
  ASSERT_TRUE(other.Connected());
  other.Send(EncodeHello(nettest::HelloOf("Other", 1, "secret")));
  EXPECT_TRUE(PumpUntil([&] { return s.roster.names[0] == "Other"; }));

  // After its wait (a second after the sixth wrong one) it is heard again,
  // and a right password forgets its wrong ones: the next wrong one is
  // refused on its own, in the log.
  PumpFor(1100);
  RawPeer again(s.ServerPort());
  tryPassword(again, "Again", "secret");
  EXPECT_TRUE(PumpUntil([&] { return s.roster.names[1] == "Again"; }));
  RawPeer wrong(s.ServerPort());
  tryPassword(wrong, "Wrong", "nope");
  EXPECT_TRUE(PumpUntil([&] { return wrong.Closed(); }, 2000));
  EXPECT_EQ(EventsNamed("hello_refused").size(), 6u);
  EXPECT_EQ(EventsNamed("password_guessing").size(), 1u);
}

// A guesser on the host's own machine does not lock the host out of its own
// game: the host's own client, from the same loopback address, still takes
// its slot when it connects again (a new lobby), while the guesser waits.
TEST_F(ServerGuard, AGuesserOnTheHostsMachineDoesNotLockOutItsOwnClient) {
  Instance host(dir.Path(), dir.PathOf("map/room.mmc"), SessionOptions{}, "Host");
  host->form.password = "secret";
  host.Host();
  ASSERT_TRUE(PumpUntil([&] { return host->roster.slot_count == 1 && host->roster.names[0] == "Host"; }));
  for (int tries = 0; tries < 20; ++tries) {
    RawPeer guess(host->ServerPort());
    ASSERT_TRUE(PumpUntil([&] { return guess.Connected() || guess.Closed(); }));
    if (!guess.Closed()) guess.Send(EncodeHello(nettest::HelloOf("Guess", 1, "guess" + std::to_string(tries))));
    ASSERT_TRUE(PumpUntil([&] { return guess.Closed(); }, 2000));
  }
  RawPeer held(host->ServerPort());
  ASSERT_TRUE(PumpUntil([&] { return held.Connected() || held.Closed(); }));
  if (!held.Closed()) held.Send(EncodeHello(nettest::HelloOf("Right", 1, "secret")));
  EXPECT_TRUE(PumpUntil([&] { return held.Closed(); }, 2000)) << "the guessing address is held back";

  host->SetMode(LobbyMode::None);
  host.Host();
  EXPECT_TRUE(PumpUntil([&] { return host->roster.slot_count == 1 && host->roster.names[0] == "Host"; }));
  EXPECT_TRUE(host->ClientOpen());
  EXPECT_TRUE(host.view.errors.empty()) << host.LastError();
}

// One address holds at most limits.perAddress connections, slotted or not;
// a connection it closes makes room again, and other addresses are not held
// back by it.
TEST_F(ServerGuard, ConnectionsPerAddressAreLimited) {
  PeerLimits limits;
  limits.perAddress = 2;
  limits.loopbackCounts = true;
  Session& s = StartServer(1000, limits);
  RawPeer first(s.ServerPort()), second(s.ServerPort());
  ASSERT_TRUE(first.Connected() && second.Connected());
  first.Send(EncodeHello(nettest::HelloOf("First", 1)));
  ASSERT_TRUE(PumpUntil([&] { return s.roster.names[0] == "First" && s.ConnectionCount() == 2; }));
  RawPeer third(s.ServerPort());
  EXPECT_TRUE(PumpUntil([&] { return third.Closed(); }));
  EXPECT_EQ(Disconnections("too many connections from the address").size(), 1u);
  PeerFrom elsewhere(s.ServerPort(), "127.0.0.2");
  ASSERT_TRUE(elsewhere.Connected());
  elsewhere.Send(EncodeHello(nettest::HelloOf("Elsewhere", 1)));
  EXPECT_TRUE(PumpUntil([&] { return s.roster.names[1] == "Elsewhere"; }));

  second.socket.abort();
  ASSERT_TRUE(PumpUntil([&] { return s.ConnectionCount() == 2; }));
  RawPeer fourth(s.ServerPort());
  ASSERT_TRUE(fourth.Connected());
  fourth.Send(EncodeHello(nettest::HelloOf("Fourth", 1)));
  EXPECT_TRUE(PumpUntil([&] { return s.roster.names[2] == "Fourth"; }));
  EXPECT_FALSE(fourth.Closed());
  EXPECT_FALSE(first.Closed());
}

// By default the server's own machine is not counted: a roster full of
// bots on loopback plays.
TEST_F(ServerGuard, LoopbackIsNotCountedByDefault) {
  Session& s = StartServer();
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 6; ++i) {
    peers.push_back(std::make_unique<RawPeer>(s.ServerPort()));
    ASSERT_TRUE(peers.back()->Connected());
    peers.back()->Send(EncodeHello(nettest::HelloOf("P" + std::to_string(i), 1)));
  }
  EXPECT_TRUE(PumpUntil([&] { return s.roster.slot_count == 6; }));
  for (auto& p : peers) EXPECT_FALSE(p->Closed());
}

// A player of the running game who sends no input word for the idle limit
// is disconnected; one who plays stays.
TEST_F(ServerGuard, IdlePlayersAreDisconnected) {
  PeerLimits limits;
  limits.idleKickSeconds = 1;  // 25 ticks of 40 ms
  Session& s = StartServer(1000, limits);
  Instance& player = Join("Player");
  RawPeer idle(s.ServerPort());
  ASSERT_TRUE(idle.Connected());
  idle.Send(EncodeHello(nettest::HelloOf("Idle", 1)));
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2; }));
  ASSERT_TRUE(AllPlaying());
  player.view.heldWord = MakeInputWord(InputMoveOnly, DirRight);
  for (int i = 0; i < 24; ++i) {
    player->Timer1Timer(true);
    PumpFor(1);
    Tick();
  }
  EXPECT_FALSE(idle.Closed());
  for (int i = 0; i < 3; ++i) {
    player->Timer1Timer(true);
    PumpFor(1);
    Tick();
  }
  EXPECT_TRUE(PumpUntil([&] { return idle.Closed(); }));
  const auto kicked = Disconnections("idle");
  ASSERT_EQ(kicked.size(), 1u);
  EXPECT_EQ(kicked[0].value("name").toString(), QStringLiteral("Idle"));
  EXPECT_TRUE(player->ClientOpen());
  EXPECT_EQ(s.game.SlotSockets[1], -1);
}

// When the server stops, every connection it still holds is in the event
// log, closed because the server stopped.
TEST_F(ServerGuard, StopLogsEveryConnection) {
  Session& s = StartServer();
  Join("A");
  Join("B");
  RawPeer quiet(s.ServerPort());
  ASSERT_TRUE(quiet.Connected());
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2 && s.ConnectionCount() == 3; }));
  console.reset();
  server.reset();
  const auto stopped = Disconnections("server stopped");
  ASSERT_EQ(stopped.size(), 3u);
  EXPECT_EQ(stopped[0].value("name").toString(), QStringLiteral("A"));
  EXPECT_EQ(stopped[1].value("name").toString(), QStringLiteral("B"));
  EXPECT_FALSE(stopped[2].contains("slot"));
}

}  // namespace
}  // namespace quorvex
