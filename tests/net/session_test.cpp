// Host, its own client and other clients in one process over loopback.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "core/game/world_hash.h"
#include "net/lobby.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpFor;
using nettest::PumpUntil;
using nettest::RawPeer;
using test::W;

const std::string BrokenConnection = W("Соединение разорвано. Проверьте правильность адреса и пароля.");

// A plain blocking connection to 127.0.0.1:port, or -1.
int ConnectTo(uint16_t port, int receiveBuffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A peer that never reads what it is sent: a bare socket, outside the event
// loop, with a small receive buffer that the host's writes soon fill.
struct SilentPeer {
  int fd;
  explicit SilentPeer(uint16_t port) : fd(ConnectTo(port, 4096)) {}
  ~SilentPeer() {
    if (fd >= 0) ::close(fd);
  }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  bool Send(const Bytes& bytes) const {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
};

class NetSession : public ::testing::Test {
 protected:
  void SetUp() override {
    nettest::EnsureApp();
    dir.Write("map/room.mmc", nettest::OpenRoomCampaign());
  }
  std::string Room() const { return dir.PathOf("map/room.mmc"); }
  std::unique_ptr<Instance> Make(const std::string& name, SessionOptions options = {}) {
    return std::make_unique<Instance>(dir.Path(), Room(), options, name);
  }
  // A host whose own client holds slot 0.
  std::unique_ptr<Instance> MakeHost(const std::string& password = "") {
    auto host = Make("Host");
    (*host)->form.password = password;
    host->Host();
    EXPECT_TRUE(PumpUntil([&] { return (*host)->received.slot_count == 1; }));
    return host;
  }
  // A client that joined host and shows its slot.
  std::unique_ptr<Instance> MakeClient(Instance& host, const std::string& name, int32_t side = 1) {
    auto client = Make(name);
    (*client)->form.side = side;
    (*client)->form.password = host->form.password;
    client->Join(*host);
    EXPECT_TRUE(PumpUntil([&] {
      const LobbyState& s = (*client)->received;
      return s.slot_count > 0 && s.names[s.your_slot] == name;
    })) << name;
    return client;
  }
  // Every instance has stepped to tick n.
  static bool AllAt(const std::vector<Instance*>& all, int32_t n) {
    return PumpUntil([&] {
      for (Instance* i : all) {
        if (i->game().TickCount != n) return false;
      }
      return true;
    });
  }

  test::TempGameDir dir;
};

TEST_F(NetSession, HostModePutsTheOwnClientIntoSlotZero) {
  auto host = MakeHost();
  Session& s = **host;
  EXPECT_TRUE(s.game.IsHost);
  EXPECT_NE(s.ServerPort(), 0);
  EXPECT_EQ(s.received.names[0], "Host");
  EXPECT_EQ(s.received.sides[0], 1);
  EXPECT_EQ(s.received.map_name, "Room");
  EXPECT_EQ(s.received.names[1], W("<пусто>"));
  EXPECT_EQ(s.received.countdown, -1);
  EXPECT_TRUE(host->view.errors.empty());
}

// The game's host is its view. The core's calls that are the session's (the
// game timer, a line of text, the map's description, the client connection)
// reach the session through it; once the session has ended the view answers
// them itself.
struct CountingView : HeadlessView {
  int infos = 0;
  void ShowInfoBox(const std::string&, const std::string&) override { infos += 1; }
};

TEST_F(NetSession, TheCoresSessionCallsReachTheSessionThroughTheView) {
  CountingView view;
  Game game(test::ShippedCatalogue(), view);
  SessionOptions options;
  options.manualTimers = true;
  options.port = 0;
  auto session = std::make_unique<Session>(game, view, options);
  EXPECT_EQ(view.ServedSession(), session.get());
  game.GameDir = dir.Path();
  game.ExeDigest = nettest::TestExeDigest();
  session->form.name = "Host";
  session->OpenCampaign(Room());
  session->SetMode(LobbyMode::Host);
  ASSERT_TRUE(PumpUntil([&] { return session->received.slot_count == 1; }));
  Host& core = *game.host;

  core.StartGameTimer();
  EXPECT_TRUE(session->GameTimerRunning());
  core.StopGameTimer();
  EXPECT_FALSE(session->GameTimerRunning());

  view.inputAnswer = W("ответ");
  EXPECT_EQ(core.InputBox(W("Имя"), W("Кто ты?"), W("Никто")), W("ответ"));

  // No step runs, yet the box waits for the event loop: never inside a step.
  core.ShowInfo(W("Карта"), W("описание"));
  EXPECT_EQ(view.infos, 0);
  EXPECT_TRUE(PumpUntil([&] { return view.infos == 1; }));

  // The game closes its own client connection, without a word.
  ASSERT_TRUE(session->ClientOpen());
  core.CloseClientConnection();
  EXPECT_FALSE(session->ClientOpen());
  EXPECT_TRUE(view.errors.empty()) << view.errors.back().second;

  session.reset();
  EXPECT_EQ(view.ServedSession(), nullptr);
  core.ShowInfo(W("Карта"), W("описание"));
  EXPECT_EQ(view.infos, 2) << "shown at once";
  core.StartGameTimer();  // nobody's timer: nothing to reach
  core.CloseClientConnection();
  EXPECT_TRUE(view.errors.empty());
}

// A game being played or a server of the machine may listen on the game's
// own port: the test servers take any free one.
TEST_F(NetSession, TestServersDoNotNeedTheGamesPort) {
  QTcpServer occupant;
  occupant.listen(QHostAddress::Any, DefaultServerPort);  // or someone else holds it already
  auto host = MakeHost();
  EXPECT_TRUE((*host)->ServerListening());
  EXPECT_NE((*host)->ServerPort(), DefaultServerPort);
  EXPECT_TRUE(host->view.errors.empty()) << host->LastError();
}

TEST_F(NetSession, WrongPasswordBreaksTheConnectionAndLeavesTheSlotFree) {
  auto host = MakeHost("secret");
  auto client = Make("Guest");
  (*client)->form.password = "wrong";
  client->Join(**host);
  ASSERT_TRUE(PumpUntil([&] { return !client->view.errors.empty(); }));
  EXPECT_EQ(client->view.errors.back(), std::make_pair(W("Ошибка"), BrokenConnection));
  EXPECT_EQ((*host)->game.SlotSockets[1], -1);
  EXPECT_TRUE(PumpUntil([&] { return (*host)->ConnectionCount() == 1; }));
  EXPECT_EQ((*client)->received.names[0], W("<пусто>"));  // the roster is emptied

  // The right password then takes slot 1.
  (*client)->form.password = "secret";
  (*client)->DoConnectClick();
  EXPECT_TRUE(PumpUntil([&] { return (*client)->received.names[1] == "Guest"; }));
  EXPECT_EQ((*client)->received.your_slot, 1);
}

TEST_F(NetSession, SeventeenthClientIsClosedAtOnce) {
  auto host = MakeHost();
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 1; i < MaxSlots; ++i) {
    peers.push_back(std::make_unique<RawPeer>((*host)->ServerPort()));
    ASSERT_TRUE(peers.back()->Connected());
    peers.back()->Send(EncodeHello(nettest::HelloOf("P" + std::to_string(i), 0)));
  }
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.slot_count == 16; }));
  auto late = Make("Late");
  late->Join(**host);
  ASSERT_TRUE(PumpUntil([&] { return !late->view.errors.empty(); }));
  EXPECT_EQ(late->LastError(), BrokenConnection);
  for (int i = 0; i < MaxSlots; ++i) EXPECT_GE((*host)->game.SlotSockets[i], 0);
  EXPECT_EQ((*host)->roster.names[15], "P15");
}

TEST_F(NetSession, ThreeSlotGameSendsFourteenByteTicks) {
  auto host = MakeHost();
  auto a = MakeClient(*host, "A");
  RawPeer raw((*host)->ServerPort());
  ASSERT_TRUE(raw.Connected());
  raw.Send(EncodeHello(nettest::HelloOf("Raw", 1)));
  ASSERT_TRUE(PumpUntil([&] { return (*a)->received.slot_count == 3; }));
  raw.got.clear();  // the states of the lobby

  (*host)->DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return (*host)->game.GameRunning && (*a)->game.GameRunning; }));
  const std::optional<Bytes> start = raw.Take(StateSize);
  ASSERT_TRUE(start);
  const LobbyState state = *DecodeState(*start);
  EXPECT_EQ(state.flags & StateStart, StateStart);
  EXPECT_EQ(state.your_slot, 2);
  EXPECT_EQ(state.slot_count, 3);
  EXPECT_EQ((*host)->TickMessageLength(), 14u);
  EXPECT_EQ((*a)->TickMessageLength(), 14u);

  // The raw player is in the game: it gets the tick, 14 bytes, its own
  // input and the others' in it.
  (*a).view.heldWord = MakeInputWord(InputMoveOnly, DirDown);
  (*a)->Timer1Timer(true);
  raw.Send(EncodeInput(MakeInputWord(InputMoveOnly, DirLeft)));
  ASSERT_TRUE(PumpUntil([&] {
    return (*host)->game.Players[1]->input != -1 && (*host)->game.Players[2]->input != -1;
  }));
  (*host)->Timer1Timer(true);
  const std::optional<Bytes> tick = raw.Take(14);
  ASSERT_TRUE(tick);
  const TickMessage t = *DecodeTick(*tick);
  EXPECT_EQ(t.flags & TickRestart, 0u);
  EXPECT_EQ(static_cast<uint16_t>(t.inputs[0]), NoInput);
  EXPECT_EQ(static_cast<uint16_t>(t.inputs[1]), MakeInputWord(InputMoveOnly, DirDown));
  EXPECT_EQ(static_cast<uint16_t>(t.inputs[2]), MakeInputWord(InputMoveOnly, DirLeft));
  PumpFor(50);
  EXPECT_TRUE(raw.got.isEmpty());  // nothing beyond the 14 bytes
}

TEST_F(NetSession, TwoInputsInOneTick) {
  struct Case {
    uint16_t first, second;
    int32_t dir;
  };
  const Case cases[] = {
      {MakeInputWord(InputMoveOnly, DirDown), MakeInputWord(InputMoveOnly, DirRight), DirDown},
      {MakeInputWord(3, InputNoDirection), MakeInputWord(InputMoveOnly, DirRight), DirRight},
  };
  for (const Case& c : cases) {
    auto host = MakeHost();
    RawPeer raw((*host)->ServerPort());
    ASSERT_TRUE(raw.Connected());
    raw.Send(EncodeHello(nettest::HelloOf("Raw", 1)));
    ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.slot_count == 2; }));
    (*host)->DoStartClick();
    ASSERT_TRUE(PumpUntil([&] { return (*host)->game.GameRunning; }));
    // Both words in one write: they reach the host within one tick.
    Bytes both = EncodeInput(c.first);
    const Bytes second = EncodeInput(c.second);
    both.insert(both.end(), second.begin(), second.end());
    raw.Send(both);
    ASSERT_TRUE(PumpUntil([&] { return (*host)->game.Players[1]->input != -1; }));
    PumpFor(30);
    (*host)->Timer1Timer(true);
    ASSERT_TRUE(PumpUntil([&] { return (*host)->game.TickCount == 1; }));
    const TMazeObject* figure = (*host)->game.objects.Get((*host)->game.Players[1]->obj);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->dir, c.dir) << c.first;
  }
}

TEST_F(NetSession, ClientWithOtherFilesIsDisconnected) {
  auto host = MakeHost();
  struct Case {
    const char* what;
    std::function<void(Instance&)> differ;
    const char* message;
  };
  const Case cases[] = {
      {"campaign", [&](Instance&) { dir.Write("map/other.mmc", nettest::OpenRoomCampaign() + " "); },
       "Соединение разорвано. Файлы карт не совпадают."},
      {"program", [](Instance& i) { i.game().ExeDigest = Md5Of("another build"); },
       "Соединение разорвано. Версии программ не совпадают."},
      {"script", [](Instance& i) { i.game().ScriptDigest = Md5Of("msg 'x';"); },
       "Соединение разорвано. Файлы скриптов не совпадают."},
  };
  for (const Case& c : cases) {
    auto client = Make("Other");
    c.differ(*client);
    if (std::string(c.what) == "campaign") (*client)->OpenCampaign(dir.PathOf("map/other.mmc"));
    client->Join(**host);
    ASSERT_TRUE(PumpUntil([&] { return client->view.errors.size() >= 2; })) << c.what;
    EXPECT_EQ(client->view.errors[0].second, BrokenConnection) << c.what;
    EXPECT_EQ(client->view.errors[1], std::make_pair(W("Ошибка"), W(c.message))) << c.what;
    EXPECT_FALSE((*client)->ClientOpen());
    EXPECT_TRUE(PumpUntil([&] { return (*host)->ConnectionCount() == 1; })) << c.what;
  }
}

TEST_F(NetSession, RestartTickThenState) {
  auto host = MakeHost();
  auto a = MakeClient(*host, "A");
  RawPeer raw((*host)->ServerPort());
  ASSERT_TRUE(raw.Connected());
  raw.Send(EncodeHello(nettest::HelloOf("Raw", 2)));
  ASSERT_TRUE(PumpUntil([&] { return (*a)->received.slot_count == 3; }));
  (*host)->DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return (*a)->game.GameRunning && (*host)->game.GameRunning; }));
  for (int n = 1; n <= 3; ++n) {
    (*host)->Timer1Timer(true);
    ASSERT_TRUE(AllAt({host.get(), a.get()}, n));
  }
  raw.got.clear();

  (*host)->N2Click(true);
  // The raw player reads a restart tick, then a state that starts again.
  const std::optional<Bytes> tick = raw.Take(14);
  ASSERT_TRUE(tick);
  EXPECT_EQ(DecodeTick(*tick)->flags & TickRestart, TickRestart);
  const std::optional<Bytes> state = raw.Take(StateSize);
  ASSERT_TRUE(state);
  const LobbyState s = *DecodeState(*state);
  EXPECT_EQ(s.flags & StateStart, StateStart);
  EXPECT_EQ(s.your_slot, 2);
  EXPECT_EQ(s.campaign_digest, (*host)->game.CampaignDigest);

  // Host and client are in the new game at tick 0, and step on.
  ASSERT_TRUE(PumpUntil([&] { return (*a)->game.GameRunning && (*host)->game.GameRunning; }));
  EXPECT_EQ((*a)->game.TickCount, 0);
  EXPECT_EQ((*host)->game.TickCount, 0);
  (*host)->Timer1Timer(true);
  ASSERT_TRUE(AllAt({host.get(), a.get()}, 1));
  EXPECT_EQ(WorldHash((*host)->game), WorldHash((*a)->game));
  EXPECT_TRUE(a->view.errors.empty());
}

TEST_F(NetSession, ClientJoiningARunningGameWaitsForTheNextStart) {
  auto host = MakeHost();
  (*host)->DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return (*host)->game.GameRunning; }));
  (*host)->Timer1Timer(true);
  ASSERT_TRUE(AllAt({host.get()}, 1));

  auto late = MakeClient(*host, "Late");
  for (int n = 2; n <= 4; ++n) {
    (*host)->Timer1Timer(true);
    ASSERT_TRUE(AllAt({host.get()}, n));
  }
  PumpFor(30);
  EXPECT_FALSE((*late)->game.GameRunning);  // no ticks reach it
  EXPECT_EQ((*late)->game.TickCount, 0);
  EXPECT_EQ((*late)->received.your_slot, 1);

  (*host)->N2Click(true);
  ASSERT_TRUE(PumpUntil([&] { return (*late)->game.GameRunning && (*host)->game.GameRunning; }));
  ASSERT_NE((*late)->game.LocalPlayer, nullptr);
  EXPECT_EQ((*late)->game.LocalPlayer->name, "Late");
  (*host)->Timer1Timer(true);
  ASSERT_TRUE(AllAt({host.get(), late.get()}, 1));
  EXPECT_EQ(WorldHash((*host)->game), WorldHash((*late)->game));
}

TEST_F(NetSession, MessagesInPiecesAndGluedTogether) {
  auto host = MakeHost();
  // A hello one byte at a time, then two hellos in one write.
  RawPeer raw((*host)->ServerPort());
  ASSERT_TRUE(raw.Connected());
  for (uint8_t b : EncodeHello(nettest::HelloOf("Slow", 2))) {
    raw.Send(Bytes{b});
    PumpFor(1);
  }
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.names[1] == "Slow"; }));
  Bytes two = EncodeHello(nettest::HelloOf("First", 2));
  const Bytes second = EncodeHello(nettest::HelloOf("Second", 3));
  two.insert(two.end(), second.begin(), second.end());
  raw.Send(two);
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.names[1] == "Second"; }));
  EXPECT_EQ((*host)->roster.sides[1], 3);

  // A client fed by a host of raw bytes: a state in single bytes, then a
  // state glued to the tick that follows its start.
  QTcpServer fake;
  ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
  auto client = Make("C");
  client->session->SetMode(LobbyMode::Client);
  client->session->Connect("127.0.0.1", fake.serverPort());
  ASSERT_TRUE(PumpUntil([&] { return fake.hasPendingConnections(); }));
  QTcpSocket* link = fake.nextPendingConnection();
  LobbyState s;
  s.slot_count = 2;
  s.your_slot = 1;
  s.speed = 50;
  s.map_name = "Room";
  s.names[0] = "Host";
  s.names[1] = "C";
  s.sides = {1, 1};
  s.campaign_digest = client->game().CampaignDigest;
  s.exe_digest = client->game().ExeDigest;
  s.script_digest = client->game().ScriptDigest;
  for (uint8_t b : EncodeState(s)) {
    link->write(reinterpret_cast<const char*>(&b), 1);
    link->flush();
    PumpFor(1);
  }
  ASSERT_TRUE(PumpUntil([&] { return (*client)->received.map_name == "Room"; }));
  EXPECT_EQ((*client)->game.machine.Speed, 50);
  s.flags = StateStart;
  s.seed = 99;
  TickMessage t;
  t.seed = 1234;
  t.inputs[1] = static_cast<int16_t>(MakeInputWord(InputMoveOnly, DirRight));
  Bytes glued = EncodeState(s);
  const Bytes tick = EncodeTick(t, TickLength(2));
  glued.insert(glued.end(), tick.begin(), tick.end());
  link->write(reinterpret_cast<const char*>(glued.data()), static_cast<qint64>(glued.size()));
  ASSERT_TRUE(PumpUntil([&] { return (*client)->game.TickCount == 1; }));
  ASSERT_NE((*client)->game.LocalPlayer, nullptr);
  const TMazeObject* figure = (*client)->game.objects.Get((*client)->game.LocalPlayer->obj);
  EXPECT_EQ(figure->dir, DirRight);
}

TEST_F(NetSession, StateWithAnOwnSlotOutsideTheRosterGivesNoLocalPlayer) {
  for (uint8_t yourSlot : {uint8_t{2}, uint8_t{16}, uint8_t{255}}) {
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    auto client = Make("C");
    client->session->SetMode(LobbyMode::Client);
    client->session->Connect("127.0.0.1", fake.serverPort());
    ASSERT_TRUE(PumpUntil([&] { return fake.hasPendingConnections(); }));
    QTcpSocket* link = fake.nextPendingConnection();
    LobbyState s;
    s.flags = StateStart;
    s.slot_count = 2;
    s.your_slot = yourSlot;
    s.sides = {1, 1};
    s.names = {"A", "B"};
    s.campaign_digest = client->game().CampaignDigest;
    s.exe_digest = client->game().ExeDigest;
    s.script_digest = client->game().ScriptDigest;
    const Bytes bytes = EncodeState(s);
    link->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    ASSERT_TRUE(PumpUntil([&] { return (*client)->game.GameRunning; })) << int{yourSlot};
    EXPECT_EQ((*client)->game.LocalPlayer, nullptr);
    EXPECT_EQ((*client)->game.Players.size(), 2u);
    const Bytes tick = EncodeTick(TickMessage{}, TickLength(2));
    link->write(reinterpret_cast<const char*>(tick.data()), static_cast<qint64>(tick.size()));
    EXPECT_TRUE(PumpUntil([&] { return (*client)->game.TickCount == 1; }));
    (*client)->Timer1Timer(true);  // the keys have no player to move
  }
}

TEST_F(NetSession, SpeedBelowFortyKeepsTheOwnSpeed) {
  auto host = MakeHost();
  RawPeer raw((*host)->ServerPort());
  ASSERT_TRUE(raw.Connected());
  raw.Send(EncodeHello(nettest::HelloOf("Raw", 1)));
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.slot_count == 2; }));
  PumpFor(30);
  raw.got.clear();
  (*host)->form.speedText = "30";
  (*host)->EditNameChange();
  // The host's box goes back to its own interval, which goes out next.
  std::vector<uint16_t> speeds;
  ASSERT_TRUE(PumpUntil([&] {
    while (raw.got.size() >= static_cast<qsizetype>(StateSize)) speeds.push_back(DecodeState(*raw.Take(StateSize))->speed);
    return speeds.size() >= 2;
  }));
  EXPECT_EQ(speeds[0], 30);
  EXPECT_EQ(speeds[1], 70);
  EXPECT_EQ((*host)->form.speedText, "70");
  EXPECT_EQ((*host)->game.machine.Speed, 70);
}

TEST_F(NetSession, SlotMenuAndStartWithoutRoom) {
  dir.Write("map/one.mmc", "One\r\nOne start.~\r\n#\r\nS 1 0 2 2\r\n$\r\n");
  auto host = std::make_unique<Instance>(dir.Path(), dir.PathOf("map/one.mmc"), SessionOptions{}, "Host");
  host->Host();
  ASSERT_TRUE(PumpUntil([&] { return (*host)->received.slot_count == 1; }));
  auto b = Make("B");
  (*b)->OpenCampaign(dir.PathOf("map/one.mmc"));
  b->Join(**host);
  ASSERT_TRUE(PumpUntil([&] { return (*b)->received.names[1] == "B"; }));
  EXPECT_EQ((*b)->received.sides[1], 0);  // the one start point is taken: no side

  host->view.inputAnswer = W("Переименованный-игрок");
  (*host)->RenameSlot(1);
  (*host)->SetSlotSide(1, 1);
  ASSERT_TRUE(PumpUntil([&] { return (*b)->received.sides[1] == 1; }));
  EXPECT_EQ((*b)->received.names[1], W("Переименованный-игрок").substr(0, 16));

  (*host)->DoStartClick();  // two players of side 1, one start point
  EXPECT_EQ(host->LastError(), W("Количество игроков превышает количество стартовых позиций для какой-то из сторон."));

  (*host)->DeleteSlot(1);
  ASSERT_TRUE(PumpUntil([&] { return !b->view.errors.empty(); }));
  EXPECT_EQ(b->LastError(), BrokenConnection);
  EXPECT_EQ((*host)->game.SlotSockets[1], -1);
}

TEST_F(NetSession, HostSurvivesBadPeers) {
  auto host = MakeHost();
  auto a = MakeClient(*host, "A");
  (*host)->DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return (*a)->game.GameRunning && (*host)->game.GameRunning; }));
  int32_t n = 0;
  auto step = [&] {
    (*host)->Timer1Timer(true);
    ++n;
    return AllAt({host.get(), a.get()}, n);
  };

  // A hello cut short, then silence.
  RawPeer cut((*host)->ServerPort());
  ASSERT_TRUE(cut.Connected());
  cut.Send(Bytes(40, 6));
  ASSERT_TRUE(step());

  // A flood of hellos with the right password: one slot, the game goes on.
  RawPeer flood((*host)->ServerPort());
  ASSERT_TRUE(flood.Connected());
  Bytes hellos;
  for (int i = 0; i < 2000; ++i) {
    const Bytes h = EncodeHello(nettest::HelloOf("F" + std::to_string(i % 10), 1));
    hellos.insert(hellos.end(), h.begin(), h.end());
  }
  flood.Send(hellos);
  ASSERT_TRUE(step());

  // 10 MB of random bytes.
  RawPeer noise((*host)->ServerPort());
  ASSERT_TRUE(noise.Connected());
  Bytes random(10 * 1024 * 1024);
  QRandomGenerator rng(7);
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng.generate());
  noise.Send(random);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());

  // Connecting and disconnecting in a loop.
  for (int i = 0; i < 30; ++i) {
    RawPeer brief((*host)->ServerPort());
    ASSERT_TRUE(brief.Connected());
    brief.Send(EncodeHello(nettest::HelloOf("Brief", 1)));
    brief.socket.abort();
  }
  ASSERT_TRUE(step());
  ASSERT_TRUE(PumpUntil([&] { return (*host)->ConnectionCount() <= 4; }));

  int slotted = 0;
  for (int32_t s : (*host)->game.SlotSockets) slotted += s >= 0 ? 1 : 0;
  EXPECT_LE(slotted, 4);
  EXPECT_EQ(WorldHash((*host)->game), WorldHash((*a)->game));
  EXPECT_TRUE(a->view.errors.empty());
  EXPECT_TRUE((*host)->game.GameRunning);
}

// One lobby connection reads nothing while the roster is broadcast over and
// over (the host's option boxes change, another connection sends hellos
// back to back): what waits for the silent one must stay bounded (it is
// closed), while the players keep their ticks.
TEST_F(NetSession, PeerThatDoesNotReadCannotGrowTheHostsQueues) {
  auto host = MakeHost();
  auto a = MakeClient(*host, "A");
  (*host)->DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return (*a)->game.GameRunning && (*host)->game.GameRunning; }));
  const uint16_t port = (*host)->ServerPort();

  SilentPeer silent(port);
  ASSERT_GE(silent.fd, 0);
  ASSERT_TRUE(silent.Send(EncodeHello(nettest::HelloOf("Silent", 0))));
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.names[2] == "Silent"; }));
  RawPeer flood(port);
  ASSERT_TRUE(flood.Connected());
  Bytes burst;
  for (int i = 0; i < 8; ++i) {
    const Bytes h = EncodeHello(nettest::HelloOf(i % 2 == 0 ? "Flood" : "Flood2", 0));
    burst.insert(burst.end(), h.begin(), h.end());
  }

  size_t most = 0;
  int32_t n = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 4000) {
    flood.Send(burst);
    (*host)->OptionsChanged();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    most = std::max(most, (*host)->QueuedBytes());
    flood.got.clear();
    if (clock.elapsed() >= 40 * n) {
      (*host)->Timer1Timer(true);
      ++n;
      ASSERT_TRUE(AllAt({host.get(), a.get()}, n)) << "tick " << n;
    }
  }
  RecordProperty("most_queued_bytes", std::to_string(most));
  EXPECT_LE(most, 2 * MaxQueuedBytes);
  EXPECT_GE(n, 10);
  // The silent peer lost its slot; the flood, which reads, keeps its own.
  EXPECT_TRUE((*host)->roster.names[2].empty()) << (*host)->roster.names[2];
  EXPECT_EQ((*host)->roster.names[3].substr(0, 5), "Flood");
  EXPECT_FALSE(flood.Closed());
  EXPECT_EQ(WorldHash((*host)->game), WorldHash((*a)->game));
  EXPECT_TRUE(a->view.errors.empty()) << a->LastError();
}

// A connection that has not taken a slot by its hello in time is closed:
// one that sends nothing, one that stops halfway through its hello.
TEST_F(NetSession, ConnectionWithoutAHelloIsClosedInTime) {
  SessionOptions options;
  options.helloTimeoutMs = 400;
  auto host = Make("Host", options);
  host->Host();
  ASSERT_TRUE(PumpUntil([&] { return (*host)->received.slot_count == 1; }));
  const uint16_t port = (*host)->ServerPort();
  RawPeer quiet(port), halfway(port), greeted(port);
  ASSERT_TRUE(quiet.Connected() && halfway.Connected() && greeted.Connected());
  const Bytes hello = EncodeHello(nettest::HelloOf("Greeted", 1));
  halfway.Send(Bytes(hello.begin(), hello.begin() + 50));
  greeted.Send(hello);
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.names[1] == "Greeted"; }));

  ASSERT_TRUE(PumpUntil([&] { return quiet.Closed() && halfway.Closed(); }));
  EXPECT_TRUE(PumpUntil([&] { return (*host)->ConnectionCount() == 2; }));
  PumpFor(600);  // longer than the wait for a hello: the greeted one stays
  EXPECT_FALSE(greeted.Closed());
  EXPECT_EQ((*host)->ConnectionCount(), 2u);
  EXPECT_EQ((*host)->roster.names[1], "Greeted");
  EXPECT_EQ((*host)->roster.slot_count, 2);
}

// The descriptors this process may still open stay at `spare` while the
// object lives.
class FewDescriptors {
 public:
  explicit FewDescriptors(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    rlimit low = old_;
    int free = 0;
    for (int fd = 0; fd < static_cast<int>(old_.rlim_cur); ++fd) {
      if (::fcntl(fd, F_GETFD) == -1 && ++free == spare) {
        low.rlim_cur = static_cast<rlim_t>(fd + 1);
        break;
      }
    }
    ::setrlimit(RLIMIT_NOFILE, &low);
  }
  ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &old_); }
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;

 private:
  rlimit old_{};
};

// A child process that opens `count` connections to port when told to, and
// holds them until this object goes. After fork it only makes system calls.
class ConnectingChild {
 public:
  ConnectingChild(uint16_t port, int count) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != pipeFds[0]) ::close(fd);
      }
      char c;
      if (::read(pipeFds[0], &c, 1) != 1) ::_exit(1);
      for (int i = 0; i < count; ++i) ConnectTo(port);
      while (::read(pipeFds[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(pipeFds[0]);
    signal_ = pipeFds[1];
  }
  ~ConnectingChild() {
    if (signal_ >= 0) ::close(signal_);  // the child closes its connections and ends
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  ConnectingChild(const ConnectingChild&) = delete;
  ConnectingChild& operator=(const ConnectingChild&) = delete;
  bool Started() const { return pid_ > 0 && signal_ >= 0; }
  void Go() { (void)!::write(signal_, "c", 1); }

 private:
  pid_t pid_ = -1;
  int signal_ = -1;
};

// Times the event loop woke up in `ms` of waiting for events.
int WakeUpsWithin(int ms) {
  int wakeUps = 0;
  const QMetaObject::Connection counting = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(counting);
  return wakeUps;
}

// With no descriptor left, connections wait in the listening queue and every
// accept fails: the host pauses instead of trying again at once, and takes
// them when descriptors are free again.
TEST_F(NetSession, HostOutOfDescriptorsPausesAccepting) {
  auto host = MakeHost();
  const size_t before = (*host)->ConnectionCount();
  constexpr int Waiting = 30;
  ConnectingChild child((*host)->ServerPort(), Waiting);
  ASSERT_TRUE(child.Started());
  {
    FewDescriptors few(6);
    child.Go();
    ASSERT_TRUE(PumpUntil([&] { return (*host)->ConnectionCount() > before; }));
    PumpFor(100);
    const size_t held = (*host)->ConnectionCount();
    EXPECT_LT(held, before + Waiting);  // the limit holds the others back
    // Idle, the loop wakes a few times a second; spinning on the failing
    // accept it wakes tens of thousands of times.
    const int wakeUps = WakeUpsWithin(1000);
    RecordProperty("wake_ups_in_a_second", wakeUps);
    EXPECT_LT(wakeUps, 100);
  }
  EXPECT_TRUE(PumpUntil([&] { return (*host)->ConnectionCount() == before + Waiting; }));
}

// The host's view while a map's description box is up, as a person reads
// it: the box's event loop runs, and the window behind it is painted, each
// paint drawing the pauses of animations from the game's generator.
struct ReadingView : HeadlessView {
  Session* session = nullptr;
  int boxes = 0;
  bool timerHeld = true;
  void ShowInfoBox(const std::string&, const std::string&) override {
    boxes += 1;
    timerHeld = timerHeld && !session->GameTimerRunning();
    for (int i = 0; i < 5; ++i) {
      (void)Random(session->game, 1000);
      PumpFor(10);
    }
  }
};

// The box shows when the start is over, not in its middle: the start
// section's random numbers are the same on every machine however long the
// host reads, and all play on in step. Meanwhile the host's timer rests.
TEST_F(NetSession, MapDescriptionBoxDoesNotPartTheMachines) {
  dir.Write("map/room.mmc.txt", "local player, 'p', [player 0];\r\nmov p.gold, [random 1000000];\r\n");
  ReadingView view;
  SessionOptions options;
  options.manualTimers = true;
  options.port = 0;
  Game game(test::ShippedCatalogue(), view);
  Session host(game, view, options);
  view.session = &host;
  host.game.GameDir = dir.Path();
  host.game.ExeDigest = nettest::TestExeDigest();
  host.form.name = "Host";
  host.OpenCampaign(Room());
  host.SetMode(LobbyMode::Host);
  ASSERT_TRUE(PumpUntil([&] { return host.received.slot_count == 1; }));
  auto client = Make("C");
  client->Join(host);
  ASSERT_TRUE(PumpUntil([&] { return host.roster.slot_count == 2; }));
  host.DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return view.boxes == 1 && (*client)->game.GameRunning && host.GameTimerRunning(); }));
  EXPECT_TRUE(view.timerHeld);
  ASSERT_NE(FindPlayer(host.game, 0), nullptr);
  EXPECT_NE(FindPlayer(host.game, 0)->gold, 0);  // the start section ran
  for (int32_t n = 1; n <= 5; ++n) {
    host.Timer1Timer(true);
    ASSERT_TRUE(PumpUntil([&] { return host.game.TickCount == n && (*client)->game.TickCount == n; })) << n;
    ASSERT_EQ(WorldHash(host.game), WorldHash((*client)->game)) << "tick " << n;
  }
  EXPECT_TRUE(view.errors.empty()) << (view.errors.empty() ? "" : view.errors.back().second);
  EXPECT_TRUE(client->view.errors.empty()) << client->LastError();
}

// Every player's keys feed the lockstep: the host through its own timer, the
// clients through their input messages. Every machine keeps the same world.
TEST_F(NetSession, HostAndClientsKeepTheSameWorld) {
  auto host = std::make_unique<Instance>(dir.Path(), test::BuiltGameDir() + "/map/first.mmc", SessionOptions{}, "Host");
  host->Host();
  ASSERT_TRUE(PumpUntil([&] { return (*host)->received.slot_count == 1; }));
  std::vector<std::unique_ptr<Instance>> clients;
  for (const char* name : {"A", "B"}) {
    auto c = std::make_unique<Instance>(dir.Path(), test::BuiltGameDir() + "/map/first.mmc", SessionOptions{}, name);
    (*c)->form.side = 2;
    c->Join(**host);
    clients.push_back(std::move(c));
  }
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.slot_count == 3; }));
  (*host)->DoStartClick();
  std::vector<Instance*> all{host.get(), clients[0].get(), clients[1].get()};
  ASSERT_TRUE(PumpUntil([&] {
    for (Instance* i : all) {
      if (!i->game().GameRunning) return false;
    }
    return true;
  }));
  QRandomGenerator rng(42);
  std::array<std::set<std::pair<int32_t, int32_t>>, 3> places;  // where each figure has been
  for (int32_t n = 1; n <= 300; ++n) {
    for (Instance* i : all) {
      // Mostly moves, sometimes a shot of kind 0..2, sometimes nothing.
      const uint32_t r = rng.bounded(10);
      const int direction = static_cast<int>(rng.bounded(5));
      i->view.heldWord = r < 6   ? MakeInputWord(InputMoveOnly, direction)
                         : r < 8 ? MakeInputWord(static_cast<int>(rng.bounded(3)), direction)
                                 : NoInput;
    }
    for (size_t c = 0; c < clients.size(); ++c) (*clients[c])->Timer1Timer(true);
    PumpFor(2);
    (*host)->Timer1Timer(true);
    ASSERT_TRUE(AllAt(all, n)) << n;
    const uint64_t hash = WorldHash((*host)->game);
    for (auto& c : clients) ASSERT_EQ(WorldHash((*c)->game), hash) << "tick " << n;
    for (int slot = 0; slot < 3; ++slot) {
      if (const TMazeObject* o = (*host)->game.objects.Get((*host)->game.Players[slot]->obj)) {
        places[slot].insert({o->x, o->y});
      }
    }
  }
  // Every player's input moved its figure.
  for (const auto& p : places) EXPECT_GT(p.size(), 3u);
  for (Instance* i : all) EXPECT_TRUE(i->view.errors.empty()) << i->LastError();
}

TEST_F(NetSession, DedicatedServerAndClientsKeepTheSameWorld) {
  SessionOptions server;
  server.matchTicks = 1000;
  server.idleMatchTicks = 3;
  server.port = 0;
  server.speed = 40;
  auto ded = std::make_unique<Instance>(dir.Path(), test::BuiltGameDir() + "/map/first.mmc", server, "Server");
  Session& s = **ded;
  ASSERT_TRUE(s.game.ServerMode);
  ASSERT_TRUE(s.game.GameRunning);
  ASSERT_TRUE(s.GameTimerRunning());
  EXPECT_EQ(ded->view.lobbyShown, 0);

  std::vector<std::unique_ptr<Instance>> clients;
  for (const char* name : {"A", "B"}) {
    auto c = std::make_unique<Instance>(dir.Path(), test::BuiltGameDir() + "/map/first.mmc", SessionOptions{}, name);
    c->Join(s);
    clients.push_back(std::move(c));
  }
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2 && s.roster.names[1] == "B"; }));
  // Nobody of the game is connected: after the idle limit the server restarts
  // and the waiting clients enter; the state told them the countdown.
  EXPECT_EQ((*clients[0])->received.countdown, 3);
  for (int i = 0; i < 4 && !(*clients[1])->game.GameRunning; ++i) {
    s.Timer1Timer(true);
    PumpFor(5);
  }
  ASSERT_TRUE(PumpUntil([&] { return (*clients[0])->game.GameRunning && (*clients[1])->game.GameRunning; }));
  EXPECT_EQ((*clients[0])->received.countdown, 1000);
  EXPECT_EQ(s.TickMessageLength(), 12u);

  QRandomGenerator rng(5);
  for (int32_t n = 1; n <= 300; ++n) {
    for (auto& c : clients) {
      c->view.heldWord = MakeInputWord(rng.bounded(4) == 0 ? 2 : InputMoveOnly, static_cast<int>(rng.bounded(5)));
      (*c)->Timer1Timer(true);
    }
    PumpFor(2);
    s.Timer1Timer(true);
    ASSERT_EQ(s.game.TickCount, n);
    ASSERT_TRUE(AllAt({clients[0].get(), clients[1].get()}, n)) << n;
    const uint64_t hash = WorldHash(s.game);
    for (auto& c : clients) ASSERT_EQ(WorldHash((*c)->game), hash) << "tick " << n;
  }
  EXPECT_GT(s.game.Players[0]->idle, -1);
}

// A dedicated server takes its players' input words at the tick instead of
// as they arrive (the system does not wake it for them), and they land in
// the tick built after their arrival just the same; a player who leaves is
// still seen at once, without a tick.
TEST_F(NetSession, DedicatedServerReadsItsPlayersAtTheTick) {
  SessionOptions server;
  server.matchTicks = 1000;
  server.idleMatchTicks = 2;
  auto ded = std::make_unique<Instance>(dir.Path(), Room(), server, "Server");
  Session& s = **ded;
  auto c = Make("C");
  c->Join(s);
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 1; }));
  RawPeer raw(s.ServerPort());
  ASSERT_TRUE(raw.Connected());
  raw.Send(EncodeHello(nettest::HelloOf("Raw", 2)));
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2; }));
  for (int i = 0; i < 4 && !(*c)->game.GameRunning; ++i) {
    s.Timer1Timer(true);
    PumpFor(5);
  }
  ASSERT_TRUE(PumpUntil([&] { return (*c)->game.GameRunning && s.game.Players.size() == 2 && s.game.Players[1]; }));
  s.Timer1Timer(true);
  ASSERT_TRUE(AllAt({c.get()}, 1));

  // A word in two pieces, one before each of two ticks, counts at the second.
  const Bytes word = EncodeInput(MakeInputWord(InputMoveOnly, DirLeft));
  const TMazeObject* rawFigure = s.game.objects.Get(s.game.Players[1]->obj);
  ASSERT_NE(rawFigure, nullptr);
  const int32_t rawDir = rawFigure->dir;
  ASSERT_NE(rawDir, DirLeft);
  raw.Send(Bytes(word.begin(), word.begin() + 1));
  PumpFor(30);
  s.Timer1Timer(true);
  EXPECT_EQ(s.game.objects.Get(s.game.Players[1]->obj)->dir, rawDir);
  raw.Send(Bytes(word.begin() + 1, word.end()));
  PumpFor(30);
  s.Timer1Timer(true);
  EXPECT_EQ(s.game.objects.Get(s.game.Players[1]->obj)->dir, DirLeft);
  ASSERT_TRUE(AllAt({c.get()}, 3));

  const TPlayer* player = s.game.Players[0].get();
  ASSERT_NE(player, nullptr);
  for (const int32_t direction : {DirRight, DirDown}) {
    (*c)->SendInput(MakeInputWord(InputMoveOnly, direction));
    PumpFor(50);
    EXPECT_EQ(player->input, -1) << "read before the tick";
    const int32_t tick = s.game.TickCount;
    s.Timer1Timer(true);
    ASSERT_TRUE(AllAt({c.get()}, tick + 1));
    const TMazeObject* figure = s.game.objects.Get(player->obj);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->dir, direction);
    EXPECT_EQ(WorldHash(s.game), WorldHash((*c)->game));
  }

  c.reset();
  EXPECT_TRUE(PumpUntil([&] { return s.game.SlotSockets[0] == -1; }));
  EXPECT_EQ(s.ConnectionCount(), 1u);
}

TEST_F(NetSession, DedicatedServerRestartsAtTheMatchLimit) {
  SessionOptions server;
  server.matchTicks = 5;
  server.idleMatchTicks = 2;
  server.port = 0;
  auto ded = std::make_unique<Instance>(dir.Path(), Room(), server, "Server");
  Session& s = **ded;
  // Without any connection the count stays at 0 and nothing restarts.
  for (int i = 0; i < 5; ++i) s.Timer1Timer(true);
  EXPECT_EQ(s.game.TickCount, 0);

  auto c = Make("C");
  c->Join(s);
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 1; }));
  for (int i = 0; i < 4 && !(*c)->game.GameRunning; ++i) {
    s.Timer1Timer(true);
    PumpFor(5);
  }
  ASSERT_TRUE(PumpUntil([&] { return (*c)->game.GameRunning; }));
  for (int32_t n = 1; n <= 4; ++n) {
    s.Timer1Timer(true);
    ASSERT_TRUE(AllAt({c.get()}, n));
  }
  EXPECT_EQ(s.game.machine.Countdown, 5 - 3);
  s.Timer1Timer(true);  // tick 5
  ASSERT_TRUE(AllAt({c.get()}, 5));
  s.Timer1Timer(true);  // countdown 0: restart
  EXPECT_EQ(s.game.TickCount, 0);
  ASSERT_TRUE(PumpUntil([&] { return (*c)->game.GameRunning && (*c)->game.TickCount == 0; }));
  s.Timer1Timer(true);
  ASSERT_TRUE(AllAt({c.get()}, 1));
  EXPECT_EQ(WorldHash(s.game), WorldHash((*c)->game));
}

}  // namespace
}  // namespace quorvex
