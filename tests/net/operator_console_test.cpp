// The dedicated server's operator console, event log and ban list, with a
// server and clients of ours in one process over loopback.
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <sys/stat.h>

#include <cstdio>

#include "core/game/world_hash.h"
#include "core/settings/password_protection.h"
#include "net/ban_list.h"
#include "net/event_log.h"
#include "net/operator_console.h"
#include "net/wire.h"
#include "tests/net/net_fixture.h"
#include "tests/net/server_fixture.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpFor;
using nettest::PumpUntil;
using test::W;

// The line of help, written out: every command's usage in the table's order.
const std::string Help =
    "commands: status | kick SLOT | ban ADDRESS | unban ADDRESS | bans | reload | password [TEXT] | lock | unlock | "
    "restart | computer add SIDE [SKILL], computer remove SLOT | quit\n";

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

// --- The console on a running server ---

class ServerConsole : public nettest::ServerFixture {
 protected:
  void SetUp() override {
    OpenFolder(true);
    SessionOptions options;
    options.matchTicks = 1000;
    options.idleMatchTicks = 3;
    options.speed = 40;
    StartServer(options, [this] { quits += 1; });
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
                           "unban 1.2.3.4 5.6.7.8", "bans all", "reload now", "lock 1", "unlock 1", "restart now",
                           "quit now"}) {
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

// Names come from the players: printed raw, a line end in one would make a
// line of its own and an escape sequence would reach the terminal.
TEST_F(ServerConsole, NamesArePrintedEscaped) {
  Join("\nslot 9 \"Admin\"\x1b", 1);  // 16 characters, a whole name
  ASSERT_TRUE(PumpUntil([&] { return !server->roster.names[0].empty(); }));
  const std::string status = Run("status");
  EXPECT_NE(status.find(R"(slot 0 "\nslot 9 \"Admin\"\u001b" side 1)"), std::string::npos) << status;
  EXPECT_EQ(status.find("\nslot 9"), std::string::npos) << status;
  EXPECT_EQ(status.find('\x1b'), std::string::npos) << status;
  EXPECT_EQ(Run("kick 0"), R"(kicked slot 0 "\nslot 9 \"Admin\"\u001b")" "\n");
}

TEST_F(ServerConsole, APasswordOutsideTheGamesCodePageIsRefused) {
  ASSERT_EQ(Run("password old"), "password changed\n");
  const std::string refusal =
      "a password may have only characters of the Windows-1251 code page (Latin, Cyrillic, digits and common "
      "signs); nothing changed\n";
  // (Each would reach the wire as question marks.)
  for (const char* line : {"password 日本語テスト", "password пароль😀", "password a\xff\xfe", "password €uro™ĳ"}) {
    EXPECT_EQ(Run(line), refusal) << line;
  }
  EXPECT_EQ(server->form.password, "old");
  EXPECT_EQ(Run("password Пароль№1 €™"), "password changed\n");
  EXPECT_EQ(server->form.password, W("Пароль№1 €™"));
  EXPECT_EQ(Run("password " + std::string(64, 'x')), "password changed\n");
  EXPECT_EQ(Run("password -"), "password cleared\n");
  EXPECT_EQ(server->form.password, "");
}

// The password set on the console outlives the process: the next start
// reads it back, an empty one included.
TEST_F(ServerConsole, ThePasswordIsKeptForTheNextStart) {
  const std::string file = dir.PathOf("server-password-0.dat");
  const std::string key = dir.PathOf("config/quorvex/password.key");
  server->form.password = "from setup.dat";
  ASSERT_EQ(console->Start(file, key), "");
  EXPECT_EQ(server->form.password, "from setup.dat");  // nothing kept yet

  EXPECT_EQ(Run("password тайна"), "password changed, kept in " + file + " for the next start\n");
  QFile kept(QString::fromStdString(file));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray sealed = kept.readAll();
  EXPECT_TRUE(sealed.startsWith(QByteArray::fromStdString(std::string(SealedPasswordPrefix)))) << sealed.toStdString();
  EXPECT_FALSE(sealed.contains(QByteArray::fromStdString(W("тайна"))));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const auto restart = [&] {
    server->form.password = "from setup.dat";
    console = std::make_unique<OperatorConsole>(*server, *events, *bans, [] {});
    return console->Start(file, key);
  };
  ASSERT_EQ(restart(), "");
  EXPECT_EQ(server->form.password, W("тайна"));
  EXPECT_EQ(Run("password"), "password cleared, kept in " + file + " for the next start\n");
  ASSERT_EQ(restart(), "");
  EXPECT_EQ(server->form.password, "");  // no password is kept too

  // A kept password that does not open stops the start: the server must not
  // come up open.
  dir.Write("server-password-0.dat", std::string(SealedPasswordPrefix) + "AAAA\r\n");
  EXPECT_NE(restart().find("does not open with the key"), std::string::npos);
  dir.Write("server-password-0.dat", "plain\r\n");
  EXPECT_NE(restart().find("holds no sealed password"), std::string::npos);

  // Where it cannot be kept, it is not changed.
  ASSERT_TRUE(QDir().remove(QString::fromStdString(file)));
  ASSERT_EQ(restart(), "");
  server->form.password = "before";
  console = std::make_unique<OperatorConsole>(*server, *events, *bans, [] {});
  ASSERT_EQ(console->Start(dir.PathOf("no/such/folder/pw.dat"), key), "");
  EXPECT_NE(Run("password after").find("; nothing changed\n"), std::string::npos);
  EXPECT_EQ(server->form.password, "before");
}

TEST_F(ServerConsole, BansListsTheListAndReloadReadsTheFileAgain) {
  Instance& anna = Join("Anna");
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[0] == "Anna"; }));
  ASSERT_EQ(console->Start("", ""), "");
  EXPECT_EQ(Run("bans"), "0 entries in " + bans->Path() + "\n");

  // The operator edits the file by hand while the server runs.
  dir.Write("bans.txt", "# by hand\n127.0.0.1\n10.1\n2001:db8::/32\n");
  EXPECT_EQ(Run("bans"), "0 entries in " + bans->Path() + "\n");
  EXPECT_EQ(Run("reload"), "reloaded " + bans->Path() + ": 2 entries, line 3 ignored, 1 connection closed\n");
  ASSERT_TRUE(PumpUntil([&] { return !anna.view.errors.empty(); }));
  EXPECT_EQ(Run("bans"), "127.0.0.1\n2001:db8::/32\n2 entries in " + bans->Path() + "\n");
  EXPECT_EQ(EventsNamed("ban_list_reloaded").at(0).value("entries").toInt(), 2);
  EXPECT_EQ(EventsNamed("ban_list_line_ignored").at(0).value("line").toInt(), 3);

  // A file that cannot be read changes nothing, and is not written over.
  ASSERT_TRUE(QDir().remove(QString::fromStdString(bans->Path())));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(bans->Path())));
  EXPECT_EQ(Run("reload"), "cannot read the ban list " + bans->Path() + "; the 2 entries read before stay\n");
  EXPECT_EQ(Run("ban 192.0.2.1"), "cannot read the ban list " + bans->Path() + "; nothing changed\n");
  EXPECT_EQ(Run("unban 127.0.0.1"), "cannot read the ban list " + bans->Path() + "; nothing changed\n");
  EXPECT_TRUE(bans->Banned(QHostAddress(QStringLiteral("127.0.0.1"))));
  // And a server does not start on it.
  OperatorConsole next(*server, *events, *bans, [] {});
  EXPECT_NE(next.Start("", "").find("cannot read the ban list " + bans->Path()), std::string::npos);
}

// A ban the operator wrote into the file by hand counts at the next ban of
// it: its connections are closed then, not left playing.
TEST_F(ServerConsole, BanningAnAddressTheFileHasByHandClosesItsConnections) {
  Instance& anna = Join("Anna");
  ASSERT_TRUE(PumpUntil([&] { return server->roster.names[0] == "Anna"; }));
  dir.Write("bans.txt", "127.0.0.1 # by hand\n");
  EXPECT_EQ(Run("ban 127.0.0.1"), "127.0.0.1 is banned already (1 connection closed)\n");
  ASSERT_TRUE(PumpUntil([&] { return !anna.view.errors.empty(); }));
  EXPECT_EQ(Run("ban 127.0.0.1"), "127.0.0.1 is banned already\n");
}

// Each call: the bytes that arrive; each answer: the lines they complete
// ("!" for a line refused as too long).
TEST(ConsoleLines, LongLinesAreRefusedWholeAndNothingOfThemRuns) {
  const std::string longest(MaxConsoleLine, 'a');
  const std::string tooLong(MaxConsoleLine + 1, 'a');
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{"status\n"}, {"status"}},
      {{"sta", "tus\nkick", " 1\n"}, {"status", "kick 1"}},
      {{"\n\n"}, {"", ""}},
      {{longest + "\n"}, {longest}},
      {{tooLong + "\nstatus\n"}, {"!", "status"}},
      // The old fault: the 4096th byte on ran as a command of its own.
      {{longest + "quit\nstatus\n"}, {"!", "status"}},
      // Refused as soon as it is too long; the rest, however long, is dropped.
      {{tooLong, std::string(10000, 'b'), "quit", "\nstatus\n"}, {"!", "status"}},
      {{std::string(3000, 'a'), std::string(3000, 'a'), "\n", "quit\n"}, {"!", "quit"}},
  };
  for (const Case& c : cases) {
    ConsoleLines splitter;
    std::vector<std::string> got;
    for (const std::string& chunk : c.chunks) {
      for (const std::optional<std::string>& line : splitter.Take(chunk)) got.push_back(line ? *line : "!");
    }
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(ServerConsole, ALongControlLineDoesNotRunItsTail) {
  const std::string path = dir.PathOf("control");
  ASSERT_EQ(console->ListenOnControl(path), "");
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(socket.waitForConnected(2000));
  const std::string attack = std::string(MaxConsoleLine, 'a') + "quit\nstatus\n";
  socket.write(attack.data(), static_cast<qint64>(attack.size()));
  QByteArray answer;
  ASSERT_TRUE(PumpUntil([&] {
    answer += socket.readAll();
    return answer.contains("slots taken\n");
  }));
  EXPECT_TRUE(answer.startsWith(QByteArray(ConsoleLineTooLong) + "\ncampaign ")) << answer.toStdString();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
}

// A banned address that connects again and again writes its share of lines
// a minute, then one line that counts the rest; the operator's own events
// are all there.
TEST_F(ServerConsole, AConnectionStormFromABannedAddressWritesItsShare) {
  ASSERT_EQ(Run("ban 127.0.0.1"), "banned 127.0.0.1 (0 connections closed)\n");
  constexpr int Attempts = 150;
  for (int i = 0; i < Attempts; ++i) {
    nettest::RawPeer peer(server->ServerPort());
    ASSERT_TRUE(PumpUntil([&] { return peer.Closed(); })) << i;
  }
  ASSERT_TRUE(PumpUntil([&] { return server->ConnectionCount() == 0; }));
  EXPECT_EQ(EventsNamed("connection").size() + EventsNamed("disconnection").size(),
            static_cast<size_t>(ConnectionLinesPerMinute));
  steadyNow += ConnectionLinesWindowMs;
  EXPECT_EQ(Run("lock"), "roster locked\n");
  const std::vector<QJsonObject> summary = EventsNamed("events_suppressed");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].value("address").toString(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(summary[0].value("count").toInt(), 2 * Attempts - ConnectionLinesPerMinute);
  EXPECT_EQ(EventsNamed("ban").size(), 1u);
  EXPECT_EQ(EventsNamed("roster_locked").size(), 1u);
}

}  // namespace
}  // namespace quorvex
