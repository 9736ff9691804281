// The dedicated server's operator console, event log and ban list, with a
// server and clients of ours in one process over loopback.
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <sys/stat.h>

#include <cstdio>

#include "core/game/world_hash.h"
#include "net/ban_list.h"
#include "net/event_log.h"
#include "net/operator_console.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpFor;
using nettest::PumpUntil;
using test::W;

const std::string Help = std::string(ConsoleHelp) + "\n";

// --- Event lines ---

TEST(EventLog, LinesInBothFormats) {
  struct Case {
    EventLogFormat format;
    std::vector<EventField> fields;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {EventLogFormat::Text, {}, "T listening"},
      {EventLogFormat::Text, {{"slot", 3}, {"name", "Bob Smith"}}, "T listening slot=3 name=\"Bob Smith\""},
      // A name cannot fake another field or a second line.
      {EventLogFormat::Text, {{"name", "a\" b=1\nc"}}, "T listening name=\"a\\\" b=1\\nc\""},
      {EventLogFormat::Json, {}, "{\"time\":\"T\",\"event\":\"listening\"}"},
      {EventLogFormat::Json,
       {{"port", 4000}, {"name", "Игрок"}},
       "{\"time\":\"T\",\"event\":\"listening\",\"port\":4000,\"name\":\"Игрок\"}"},
      {EventLogFormat::Json,
       {{"name", std::string("q\"\\\t\x01", 5)}},
       "{\"time\":\"T\",\"event\":\"listening\",\"name\":\"q\\\"\\\\\\t\\u0001\"}"},
      {EventLogFormat::Json, {{"tick", int64_t{-5}}}, "{\"time\":\"T\",\"event\":\"listening\",\"tick\":-5}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventLine(c.format, "T", "listening", c.fields), c.expected);
  }
  EXPECT_EQ(ParseEventLogFormat("json"), EventLogFormat::Json);
  EXPECT_EQ(ParseEventLogFormat("text"), EventLogFormat::Text);
  EXPECT_EQ(ParseEventLogFormat("JSON"), std::nullopt);
}

// --- Ban list ---

TEST(BanList, EntriesTakeOneCanonicalForm) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"10.0.0.7", "10.0.0.7"},
      {" 10.0.0.7 ", "10.0.0.7"},
      {"::ffff:10.0.0.7", "10.0.0.7"},
      {"2001:DB8::1", "2001:db8::1"},
      {"10.1.2.3/8", "10.0.0.0/8"},
      {"10.0.0.7/32", "10.0.0.7"},
      {"2001:db8::5/32", "2001:db8::/32"},
      {"0.0.0.0/0", "0.0.0.0/0"},
      {"", std::nullopt},
      {"host.example", std::nullopt},
      {"10.0.0", std::nullopt},
      {"10.0.0.256", std::nullopt},
      {"10.0.0.0/33", std::nullopt},
      {"10.0.0.0/-1", std::nullopt},
      {"10.0.0.0/", std::nullopt},
      {"10.0.0.0/8x", std::nullopt},
      {"2001:db8::/129", std::nullopt},
      {"fe80::1%eth0", std::nullopt},
      {"1.2.3.4 5.6.7.8", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CanonicalBanEntry(text), expected) << text;
}

TEST(BanList, RefusesAddressesAndNetworksAndSurvivesARestart) {
  test::TempGameDir dir;
  const std::string path = dir.PathOf("bans.txt");
  dir.Write("bans.txt", "# old bans\n192.0.2.9\nnot an address\n198.51.100.0/24  # a whole network\n\n::1\n");
  BanList bans(path);
  EXPECT_EQ(bans.Load(), std::vector<int>{3});
  const std::vector<std::pair<std::string, bool>> peers = {
      {"192.0.2.9", true},       {"::ffff:192.0.2.9", true}, {"192.0.2.10", false}, {"198.51.100.77", true},
      {"198.51.101.1", false},   {"::1", true},              {"127.0.0.1", false},
  };
  for (const auto& [peer, banned] : peers) EXPECT_EQ(bans.Banned(QHostAddress(QString::fromStdString(peer))), banned) << peer;

  EXPECT_EQ(bans.Add("203.0.113.5"), BanList::Change::Done);
  EXPECT_EQ(bans.Add("::ffff:203.0.113.5"), BanList::Change::Unchanged);
  EXPECT_EQ(bans.Add("nowhere"), BanList::Change::Invalid);
  EXPECT_EQ(bans.Remove("192.0.2.9"), BanList::Change::Done);
  EXPECT_EQ(bans.Remove("192.0.2.9"), BanList::Change::Unchanged);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  BanList again(path);
  EXPECT_TRUE(again.Load().empty());
  EXPECT_EQ(again.Entries(), (std::vector<std::string>{"198.51.100.0/24", "::1", "203.0.113.5"}));

  // A list that cannot be written changes nothing.
  BanList unwritable(dir.PathOf("no/such/folder/bans.txt"));
  EXPECT_EQ(unwritable.Add("203.0.113.6"), BanList::Change::WriteFailed);
  EXPECT_TRUE(unwritable.Entries().empty());
}

// --- The console on a running server ---

class ServerConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    nettest::EnsureApp();
    dir.Write("map/room.mmc", nettest::OpenRoomCampaign());
    logFile = std::tmpfile();
    ASSERT_NE(logFile, nullptr);
    events = std::make_unique<EventLog>(logFile, EventLogFormat::Json, [] { return std::string("T"); });
    bans = std::make_unique<BanList>(dir.PathOf("bans.txt"));
    SessionOptions options;
    options.matchTicks = 1000;
    options.idleMatchTicks = 3;
    options.port = 0;
    options.speed = 40;
    options.manualTimers = true;
    server = std::make_unique<Session>(test::ShippedCatalogue(), serverView, options);
    server->game.GameDir = dir.Path();
    server->game.ExeDigest = nettest::TestExeDigest();
    server->events = events.get();
    server->bans = bans.get();
    server->OpenCampaign(dir.PathOf("map/room.mmc"));
    console = std::make_unique<OperatorConsole>(*server, *events, *bans, [this] { quits += 1; });
  }
  void TearDown() override {
    console.reset();
    clients.clear();
    server.reset();
    std::fclose(logFile);
  }

  Instance& Join(const std::string& name, int side = 1) {
    auto c = std::make_unique<Instance>(dir.Path(), dir.PathOf("map/room.mmc"), SessionOptions{}, name);
    (*c)->form.side = side;
    c->Join(*server);
    clients.push_back(std::move(c));
    return *clients.back();
  }
  // The server's ticks until every client still connected plays.
  bool AllPlaying() {
    for (int i = 0; i < 20; ++i) {
      bool all = true;
      for (auto& c : clients) all = all && (!(*c)->ClientOpen() || c->game().GameRunning);
      if (all) return true;
      server->Timer1Timer(true);
      PumpFor(5);
    }
    return false;
  }
  std::string Run(const std::string& line) { return console->Execute(line, "stdin"); }
  // The event lines written so far, parsed.
  std::vector<QJsonObject> Events() {
    std::fflush(logFile);
    std::rewind(logFile);
    std::vector<QJsonObject> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, logFile) != nullptr) {
      QJsonParseError error{};
      const QJsonDocument document = QJsonDocument::fromJson(QByteArray(buffer), &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << buffer;
      lines.push_back(document.object());
    }
    std::fseek(logFile, 0, SEEK_END);
    return lines;
  }
  std::vector<QJsonObject> EventsNamed(const char* name) {
    std::vector<QJsonObject> found;
    for (const QJsonObject& o : Events()) {
      if (o.value("event").toString() == QLatin1String(name)) found.push_back(o);
    }
    return found;
  }
  std::string RawLog() {
    std::fflush(logFile);
    std::rewind(logFile);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, logFile)) > 0) text.append(buffer, n);
    return text;
  }

  test::TempGameDir dir;
  std::FILE* logFile = nullptr;
  std::unique_ptr<EventLog> events;
  std::unique_ptr<BanList> bans;
  HeadlessView serverView;
  std::unique_ptr<Session> server;
  std::unique_ptr<OperatorConsole> console;
  std::vector<std::unique_ptr<Instance>> clients;
  int quits = 0;
};

TEST_F(ServerConsole, StatusListsTheConnectedClients) {
  Join("Anna", 1);
  Join("Boris", 2);
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[1] == "Boris"; }));
  ASSERT_TRUE(AllPlaying());
  for (int i = 0; i < 3; ++i) server->Timer1Timer(true);
  const std::string status = Run("status");
  EXPECT_EQ(status.rfind("campaign \"room.mmc\" map \"Room\" level ", 0), 0u) << status;
  EXPECT_NE(status.find(" tick 3 time left 0:39\n"), std::string::npos) << status;  // 997 ticks of 40 ms
  EXPECT_NE(status.find("slot 0 \"Anna\" side 1 level 0 \"\", address"), std::string::npos) << status;
  EXPECT_NE(status.find("slot 1 \"Boris\" side 2 level 0 "), std::string::npos) << status;
  EXPECT_NE(status.find("address 127.0.0.1, connected 0:0"), std::string::npos) << status;
  EXPECT_NE(status.find("2 of 16 slots taken\n"), std::string::npos) << status;

  // The event log saw both arrive, in order, with their slots and sides.
  const std::vector<QJsonObject> hellos = EventsNamed("hello_accepted");
  ASSERT_EQ(hellos.size(), 2u);
  EXPECT_EQ(hellos[0].value("slot").toInt(), 0);
  EXPECT_EQ(hellos[0].value("name").toString(), QStringLiteral("Anna"));
  EXPECT_EQ(hellos[1].value("side").toInt(), 2);
  const std::vector<QJsonObject> listening = EventsNamed("listening");
  ASSERT_EQ(listening.size(), 1u);
  EXPECT_EQ(listening[0].value("port").toInt(), server->ServerPort());
  const std::vector<QJsonObject> connections = EventsNamed("connection");
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_EQ(connections[0].value("address").toString(), QStringLiteral("127.0.0.1"));
  EXPECT_FALSE(EventsNamed("start").empty());
  EXPECT_EQ(EventsNamed("restart").at(0).value("reason").toString(), QStringLiteral("match over"));
}

TEST_F(ServerConsole, KickFreesTheSlotAndTheOthersKeepPlaying) {
  Instance& anna = Join("Anna", 1);
  Instance& boris = Join("Boris", 2);
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[1] == "Boris"; }));
  ASSERT_TRUE(AllPlaying());

  EXPECT_EQ(Run("kick 0"), "kicked slot 0 \"Anna\"\n");
  EXPECT_EQ(server->game.SlotSockets[0], -1);
  ASSERT_TRUE(PumpUntil([&] { return !anna.view.errors.empty(); }));
  EXPECT_EQ(anna.LastError(), W("Соединение разорвано. Проверьте правильность адреса и пароля."));
  EXPECT_EQ(Run("kick 0"), "slot 0 is empty\n");

  // Boris goes on in step with the server.
  for (int n = 0; n < 10; ++n) {
    server->Timer1Timer(true);
    ASSERT_TRUE(PumpUntil([&] { return boris.game().TickCount == server->game.TickCount; }));
  }
  EXPECT_TRUE((*boris).game.GameRunning);
  EXPECT_EQ(WorldHash(boris.game()), WorldHash(server->game));
  EXPECT_TRUE(boris.view.errors.empty()) << boris.LastError();

  const std::vector<QJsonObject> kicks = EventsNamed("kick");
  ASSERT_EQ(kicks.size(), 1u);
  EXPECT_EQ(kicks[0].value("slot").toInt(), 0);
  EXPECT_EQ(kicks[0].value("name").toString(), QStringLiteral("Anna"));
  EXPECT_EQ(kicks[0].value("address").toString(), QStringLiteral("127.0.0.1"));
  const std::vector<QJsonObject> gone = EventsNamed("disconnection");
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].value("reason").toString(), QStringLiteral("kicked"));
  EXPECT_EQ(gone[0].value("slot").toInt(), 0);

  // An operator's restart: Boris enters the next game.
  EXPECT_EQ(Run("restart"), "restarted\n");
  ASSERT_TRUE(AllPlaying());
  EXPECT_EQ(EventsNamed("restart").back().value("reason").toString(), QStringLiteral("operator"));
}

TEST_F(ServerConsole, BanRefusesTheAddressUntilUnbanned) {
  Instance& anna = Join("Anna");
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[0] == "Anna"; }));

  EXPECT_EQ(Run("ban ::ffff:127.0.0.1"), "banned 127.0.0.1 (1 connection closed)\n");
  EXPECT_EQ(server->game.SlotSockets[0], -1);
  ASSERT_TRUE(PumpUntil([&] { return !anna.view.errors.empty(); }));
  EXPECT_EQ(Run("ban 127.0.0.1"), "127.0.0.1 is banned already\n");

  // A new connection from there is closed before it can take a slot.
  Instance& late = Join("Late");
  ASSERT_TRUE(PumpUntil([&] { return !late.view.errors.empty(); }));
  PumpFor(20);
  EXPECT_EQ(server->game.SlotSockets[0], -1);
  EXPECT_TRUE(EventsNamed("hello_accepted").size() == 1u);
  EXPECT_EQ(EventsNamed("disconnection").back().value("reason").toString(), QStringLiteral("banned"));
  EXPECT_EQ(EventsNamed("ban").at(0).value("address").toString(), QStringLiteral("127.0.0.1"));

  // The ban is in the file a restarted server reads.
  BanList reread(bans->Path());
  reread.Load();
  EXPECT_TRUE(reread.Banned(QHostAddress(QStringLiteral("127.0.0.1"))));

  EXPECT_EQ(Run("unban 127.0.0.1"), "unbanned 127.0.0.1\n");
  EXPECT_EQ(Run("unban 127.0.0.1"), "127.0.0.1 is not banned\n");
  Instance& back = Join("Back");
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[0] == "Back"; }));
  EXPECT_TRUE(back.view.errors.empty()) << back.LastError();
}

TEST_F(ServerConsole, PasswordAndLockedRoster) {
  EXPECT_EQ(Run("password s3cret words"), "password changed\n");
  EXPECT_EQ(server->form.password, "s3cret words");
  Instance& guest = Join("Guest");
  ASSERT_TRUE(PumpUntil([&] { return !guest.view.errors.empty(); }));
  const std::vector<QJsonObject> refused = EventsNamed("hello_refused");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].value("reason").toString(), QStringLiteral("wrong password"));

  Instance& member = Join("Member");
  (*member).form.password = "s3cret words";
  (*member).DoConnectClick();
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[0] == "Member"; }));

  EXPECT_EQ(Run("lock"), "roster locked\n");
  ASSERT_TRUE(PumpUntil([&] { return (*member).form.noChanges; }));
  (*member).form.name = "Renamed";
  (*member).EditNameChange();
  PumpFor(30);
  EXPECT_EQ(server->roster.names[0], "Member");
  EXPECT_EQ(Run("unlock"), "roster unlocked\n");
  ASSERT_TRUE(PumpUntil([&] { return !(*member).form.noChanges; }));

  EXPECT_EQ(Run("password"), "password cleared\n");
  EXPECT_EQ(Run("password " + std::string(65, 'x')), "a password has at most 64 characters\n");
  EXPECT_EQ(server->form.password, "");
  // The log says that it changed, never what it is.
  EXPECT_EQ(EventsNamed("password_changed").size(), 2u);
  EXPECT_EQ(RawLog().find("s3cret"), std::string::npos);
  EXPECT_EQ(EventsNamed("roster_locked").size(), 1u);
}

TEST_F(ServerConsole, UnknownCommandsAndBadArgumentsGetOneLineOfHelp) {
  for (const char* line : {"", "fly", "STATUS", "status now", "kick", "kick 16", "kick -1", "kick x", "kick 1 2",
                           "ban", "ban host.example", "ban 1.2.3.4 5.6.7.8", "ban 10.0.0.0/33", "unban",
                           "lock 1", "restart now", "quit now"}) {
    EXPECT_EQ(Run(line), Help) << line;
  }
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(bans->Entries().empty());
  EXPECT_EQ(Run("quit\r"), "stopping\n");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(EventsNamed("stop").at(0).value("reason").toString(), QStringLiteral("quit"));
}

TEST_F(ServerConsole, ControlSocketIsTheOwnersOnly) {
  const std::string path = dir.PathOf("control");
  dir.Write("not-a-socket", "x");
  EXPECT_NE(console->ListenOnControl(dir.PathOf("not-a-socket")), "");
  ASSERT_EQ(console->ListenOnControl(path), "");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);

  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(socket.waitForConnected(2000));
  socket.write("kick 5\nstatus\n");
  QByteArray answer;
  ASSERT_TRUE(PumpUntil([&] {
    answer += socket.readAll();
    return answer.contains("slots taken\n");
  }));
  EXPECT_TRUE(answer.startsWith("slot 5 is empty\ncampaign \"room.mmc\"")) << answer.toStdString();

  // A second server does not take over a socket that answers.
  OperatorConsole other(*server, *events, *bans, [] {});
  EXPECT_NE(other.ListenOnControl(path).find("another server"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
