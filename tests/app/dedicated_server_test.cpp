// The real dedicated server in its own process, without a display, serving
// clients of ours and the real bots: quorvex-server, and quorvex given
// dedicated-server parameters (which runs the same server).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::PumpUntil;

const char* const ServerProgram = "quorvex-server";
const char* const GameProgram = "quorvex";

QString Built(const char* program) { return QString::fromStdString(test::BuiltGameDir() + "/" + program); }

// The digest the game's clients give: that of the game program.
Digest GameDigest() { return Md5OfFile(test::BuiltGameDir() + "/quorvex").value(); }

// Starts a real dedicated server (quorvex-server unless another program is
// named) on any free port with 40 ms ticks, without a display; returns its
// port, or 0 when it does not listen.
uint16_t StartServer(QProcess& server, const std::string& campaign, const QString& matchTicks,
                     const QStringList& switches = {}, const char* program = ServerProgram) {
  nettest::EnsureApp();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  server.setProcessEnvironment(env);
  server.start(Built(program),
               QStringList{QString::fromStdString(campaign), matchTicks, QStringLiteral("3"), QStringLiteral("0"),
                           QStringLiteral("40")} +
                   switches);
  return nettest::ListeningPort(server);
}

// The shipped arena for everyone, full: sixteen clients of ours join the
// dedicated server, each gets a figure of its own, and all play its ticks.
TEST(DedicatedServer, PlaysTheColiseumWithSixteenClients) {
  const std::string campaign = test::BuiltGameDir() + "/map/arena_coliseum.mmc";
  QProcess server;
  const uint16_t port = StartServer(server, campaign, QStringLiteral("2000"));
  ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();

  test::TempGameDir dir;
  std::vector<std::unique_ptr<nettest::Instance>> clients;
  for (int i = 0; i < MaxSlots; ++i) {
    SessionOptions options;
    auto c = std::make_unique<nettest::Instance>(dir.Path(), campaign, options, "Bot" + std::to_string(i + 1));
    (*c)->form.side = 1 + i % 8;
    c->game().ExeDigest = GameDigest();
    (*c)->SetMode(LobbyMode::Client);
    (*c)->Connect("127.0.0.1", port);
    clients.push_back(std::move(c));
  }
  // The idle match restarts the game until everybody is in it.
  const auto allPlaying = [&] {
    for (auto& c : clients) {
      if (!c->game().GameRunning || c->game().LocalPlayer == nullptr || c->game().TickCount < 20) return false;
      if (c->game().Players.size() != static_cast<size_t>(MaxSlots)) return false;
      for (const auto& p : c->game().Players) {
        if (!p) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(PumpUntil(allPlaying, 60000));
  std::set<std::pair<int32_t, int32_t>> cells;
  for (auto& c : clients) {
    EXPECT_TRUE(c->view.errors.empty()) << c->LastError();
    const TMazeObject* figure = c->game().objects.Get(c->game().LocalPlayer->obj);
    ASSERT_NE(figure, nullptr);
    cells.insert({figure->x, figure->y});
  }
  EXPECT_EQ(cells.size(), static_cast<size_t>(MaxSlots));  // sixteen start points, one each
  EXPECT_EQ(server.state(), QProcess::Running);
  server.kill();
  server.waitForFinished(10000);
}

// Both programs serve the game's client without a display, announcing the
// game program's digest; nothing but the event log reaches stderr.
TEST(DedicatedServer, ServesAClientWithoutADisplay) {
  for (const char* program : {ServerProgram, GameProgram}) {
    SCOPED_TRACE(program);
    const std::string campaign = test::BuiltGameDir() + "/map/first.mmc";
    QProcess server;
    // A match of 1000 ticks, 3 ticks while nobody of the game is there.
    const uint16_t port = StartServer(server, campaign, QStringLiteral("1000"), {}, program);
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();

    test::TempGameDir dir;
    nettest::Instance client(dir.Path(), campaign, {}, "Visitor");
    client.game().ExeDigest = GameDigest();
    client->SetMode(LobbyMode::Client);
    client->Connect("127.0.0.1", port);
    // It waits in the lobby for the idle match to end, then plays.
    ASSERT_TRUE(PumpUntil([&] { return client.game().GameRunning && client.game().TickCount >= 5; }, 20000))
        << client.LastError();
    ASSERT_NE(client.game().LocalPlayer, nullptr);
    EXPECT_EQ(client.game().LocalPlayer->name, "Visitor");
    EXPECT_EQ(client->received.countdown, 1000);
    EXPECT_TRUE(client.view.errors.empty()) << client.LastError();
    EXPECT_EQ(server.state(), QProcess::Running);

    server.kill();
    server.waitForFinished(10000);
    // Nothing but the event log reaches stderr: no window system says anything.
    QStringList errors = QString::fromStdString(test::WithoutSanitizerNotes(server.readAllStandardError().toStdString()))
                             .split('\n', Qt::SkipEmptyParts);
    const QRegularExpression event(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z [a-z_]+( |$)"));
    const qsizetype events = errors.removeIf([&](const QString& line) { return event.match(line).hasMatch(); });
    EXPECT_GE(events, 4);  // listening, start, connection, hello_accepted at least
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  }
}

// A client whose program differs from the game the server announces is
// refused: the digest check is a real one.
TEST(DedicatedServer, RefusesAClientOfAnotherProgram) {
  const std::string campaign = test::BuiltGameDir() + "/map/first.mmc";
  QProcess server;
  const uint16_t port = StartServer(server, campaign, QStringLiteral("1000"));
  ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
  test::TempGameDir dir;
  nettest::Instance client(dir.Path(), campaign, {}, "Stranger");
  client.game().ExeDigest = Md5OfFile(Built(ServerProgram).toStdString()).value();
  client->SetMode(LobbyMode::Client);
  client->Connect("127.0.0.1", port);
  ASSERT_TRUE(PumpUntil([&] { return !client.view.errors.empty(); }, 10000));
  EXPECT_NE(Utf8FromCp1251(client.LastError()).find("Версии программ не совпадают"), std::string::npos)
      << Utf8FromCp1251(client.LastError());
  EXPECT_FALSE(client.game().GameRunning);
  server.kill();
  server.waitForFinished(10000);
}

// The server's standard output from here on, until it holds `text`.
bool WaitForOutput(QProcess& server, QByteArray& out, const QByteArray& text) {
  return PumpUntil(
      [&] {
        out += server.readAllStandardOutput();
        return out.contains(text) || server.state() == QProcess::NotRunning;
      },
      20000) &&
         out.contains(text);
}

// An operator drives the server through its standard input, a client plays,
// and the server stops cleanly by each of the ways there are: the text log
// (with the statistics) and the replay are saved, the exit status is 0, and
// every event line on stderr is JSON. The interrupt stops quorvex as a
// server, the others quorvex-server.
TEST(DedicatedServer, ConsoleOnStandardInputAndCleanStops) {
  enum class Stop { Quit, Term, Interrupt };
  for (const Stop stop : {Stop::Quit, Stop::Term, Stop::Interrupt}) {
    SCOPED_TRACE(static_cast<int>(stop));
    test::TempGameDir dir;
    // A campaign of a name of its own, so that its log files are easy to find.
    const std::string stem = "console" + std::to_string(::getpid()) + "_" + std::to_string(static_cast<int>(stop));
    const std::string campaign = dir.PathOf("map/" + stem + ".mmc");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc"), QString::fromStdString(campaign)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc.txt"),
                            QString::fromStdString(campaign + ".txt")));
    QProcess server;
    const uint16_t port = StartServer(server, campaign, QStringLiteral("1000"),
                                      {QStringLiteral("--log-format"), QStringLiteral("json"), QStringLiteral("--ban-list"),
                                       QString::fromStdString(dir.PathOf("bans.txt"))},
                                      stop == Stop::Interrupt ? GameProgram : ServerProgram);
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();

    const Digest exe = GameDigest();
    const auto join = [&](nettest::Instance& c) {
      c.game().ExeDigest = exe;
      c->SetMode(LobbyMode::Client);
      c->Connect("127.0.0.1", port);
    };
    nettest::Instance client(dir.Path(), campaign, {}, "Visitor");
    nettest::Instance second(dir.Path(), campaign, {}, "Second");
    join(client);
    ASSERT_TRUE(PumpUntil([&] { return client->received.slot_count == 1; }, 20000)) << client.LastError();
    join(second);
    ASSERT_TRUE(PumpUntil([&] { return client.game().TickCount >= 3 && second.game().TickCount >= 3; }, 20000))
        << client.LastError() << second.LastError();

    QByteArray out;
    server.write("status\n");
    ASSERT_TRUE(WaitForOutput(server, out, "slots taken\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("slot 0 \"Visitor\" side 1 level 0 ")) << out.toStdString();
    EXPECT_TRUE(out.contains("slot 1 \"Second\" side 1 level 0 ")) << out.toStdString();
    EXPECT_TRUE(out.contains("address 127.0.0.1")) << out.toStdString();
    server.write("ban 198.51.100.7\nwhat\n");
    ASSERT_TRUE(WaitForOutput(server, out, "commands: status")) << out.toStdString();
    EXPECT_TRUE(out.contains("banned 198.51.100.7 (0 connections closed)\n")) << out.toStdString();

    if (stop == Stop::Quit) {
      // The kicked player's connection breaks; the other plays on.
      server.write("kick 0\n");
      ASSERT_TRUE(WaitForOutput(server, out, "kicked slot 0 \"Visitor\"\n")) << out.toStdString();
      ASSERT_TRUE(PumpUntil([&] { return !client.view.errors.empty(); }, 5000));
      const int32_t tick = second.game().TickCount;
      EXPECT_TRUE(PumpUntil([&] { return second.game().TickCount >= tick + 5; }, 5000));
      EXPECT_TRUE(second->ClientOpen());
      EXPECT_TRUE(second.view.errors.empty()) << second.LastError();
      // The banned address loses its connection and cannot come back.
      server.write("ban 127.0.0.1\n");
      ASSERT_TRUE(WaitForOutput(server, out, "banned 127.0.0.1 (1 connection closed)\n")) << out.toStdString();
      ASSERT_TRUE(PumpUntil([&] { return !second.view.errors.empty(); }, 5000));
      nettest::Instance late(dir.Path(), campaign, {}, "Late");
      join(late);
      // (Its hello is never accepted: the event log's names below.)
      ASSERT_TRUE(PumpUntil([&] { return !late.view.errors.empty(); }, 5000));
    }

    switch (stop) {
      case Stop::Quit: server.write("quit\n"); break;
      case Stop::Term: ::kill(static_cast<pid_t>(server.processId()), SIGTERM); break;
      case Stop::Interrupt: ::kill(static_cast<pid_t>(server.processId()), SIGINT); break;
    }
    ASSERT_TRUE(PumpUntil([&] { return server.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);

    // Every line but the window system's notes is an event in JSON.
    std::vector<std::string> events;
    std::set<std::string> accepted;
    std::set<std::string> stopped;  // the players whose connection the stop closed
    for (const QByteArray& line : QByteArray::fromStdString(test::WithoutSanitizerNotes(server.readAllStandardError().toStdString())).split('\n')) {
      if (line.isEmpty() || line.startsWith("QStandardPaths:")) continue;
      QJsonParseError error{};
      const QJsonObject event = QJsonDocument::fromJson(line, &error).object();
      ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
      EXPECT_TRUE(event.value("time").toString().endsWith('Z')) << line.toStdString();
      events.push_back(event.value("event").toString().toStdString());
      if (events.back() == "hello_accepted") accepted.insert(event.value("name").toString().toStdString());
      if (events.back() == "disconnection" && event.value("reason").toString() == QStringLiteral("server stopped")) {
        stopped.insert(event.value("name").toString().toStdString());
      }
      if (events.back() == "stop") {
        EXPECT_EQ(event.value("reason").toString(),
                  stop == Stop::Quit ? QStringLiteral("quit") : stop == Stop::Term ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT"));
      }
    }
    EXPECT_EQ(accepted, (std::set<std::string>{"Second", "Visitor"}));
    // Kicked and banned before a quit; still playing at a signal.
    EXPECT_EQ(stopped, stop == Stop::Quit ? std::set<std::string>{} : (std::set<std::string>{"Second", "Visitor"}));
    std::vector<const char*> expectedEvents = {"listening", "start", "connection", "hello_accepted", "restart", "ban", "stop"};
    if (stop == Stop::Quit) expectedEvents.push_back("kick");
    for (const char* expected : expectedEvents) {
      EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << expected;
    }

    // The log of the game it was playing, with the statistics, and its replay.
    QDir logs(QString::fromStdString(test::BuiltGameDir() + "/Log"));
    const QStringList saved = logs.entryList({QStringLiteral("*_server_%1.mmc*").arg(QString::fromStdString(stem))}, QDir::Files);
    QByteArray text;
    bool replay = false;
    for (const QString& name : saved) {
      QFile file(logs.filePath(name));
      if (name.endsWith(QStringLiteral(".txt")) && file.open(QIODevice::ReadOnly)) text += file.readAll();
      if (name.endsWith(QStringLiteral(".qvr"))) replay = replay || file.size() > 0;
      logs.remove(name);
    }
    EXPECT_TRUE(text.contains("] Visitor - 0+0 ")) << text.toStdString();
    EXPECT_TRUE(replay) << saved.join(' ').toStdString();
  }
}

struct BotRun {
  int status = -1;
  std::string out;
};

BotRun RunBots(const QStringList& arguments) {
  QProcess bots;
  bots.setProcessChannelMode(QProcess::MergedChannels);
  bots.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-bot"), arguments);
  BotRun run;
  if (!bots.waitForStarted(10000)) return run;
  PumpUntil([&] { return bots.state() == QProcess::NotRunning; }, 60000);
  run.out = bots.readAll().toStdString();
  run.status = bots.state() == QProcess::NotRunning ? bots.exitCode() : -1;
  if (run.status == -1) bots.kill();
  return run;
}

// Three bots play 60 ticks on a real server, each stepping its own world,
// and agree on every tick's hash.
TEST(DedicatedServer, BotsPlayInStep) {
  const std::string campaign = test::BuiltGameDir() + "/map/arena_cross.mmc";
  QProcess server;
  const uint16_t port = StartServer(server, campaign, QStringLiteral("1000"));
  ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
  test::TempGameDir dir;
  dir.Write("input.txt", "# the first bot walks right from its tenth tick on\n10 1 0xFFF9\n");
  const BotRun run = RunBots({QStringLiteral("--port"), QString::number(port), QStringLiteral("--bots"), QStringLiteral("3"),
                              QStringLiteral("--ticks"), QStringLiteral("60"), QStringLiteral("--sides"), QStringLiteral("1,2"),
                              QStringLiteral("--input"), QString::fromStdString(dir.PathOf("input.txt")),
                              QString::fromStdString(campaign)});
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"client 1 \"Bot1\" slot 0 side 1: ", "client 2 \"Bot2\" slot 1 side 2: ",
                           "client 3 \"Bot3\" slot 2 side 2: "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  const QRegularExpression summary(QStringLiteral("3 clients, [0-9.]+ s, ([0-9]+) hash checks, 0 disagreements\n"));
  const QRegularExpressionMatch match = summary.match(QString::fromStdString(run.out));
  ASSERT_TRUE(match.hasMatch()) << run.out;
  EXPECT_GE(match.captured(1).toInt(), 2 * 60);  // the second and third bot against the first, every tick

  // Bots that give the digest of another program are not let in.
  const BotRun strangers = RunBots({QStringLiteral("--port"), QString::number(port), QStringLiteral("--ticks"),
                                    QStringLiteral("20"), QStringLiteral("--seconds"), QStringLiteral("5"),
                                    QStringLiteral("--exe"), Built(ServerProgram), QString::fromStdString(campaign)});
  EXPECT_EQ(strangers.status, 1) << strangers.out;
  EXPECT_NE(strangers.out.find("Версии программ не совпадают"), std::string::npos) << strangers.out;
  EXPECT_EQ(server.state(), QProcess::Running);
  server.kill();
  server.waitForFinished(10000);
}

TEST(DedicatedServer, BotsRefuseBadUsage) {
  test::TempGameDir dir;
  dir.Write("bad-input.txt", "1 1 0xFFF9\n2 17 5\n");
  const QString campaign = QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc");
  const std::vector<std::pair<QStringList, std::string>> cases = {
      {{}, "не указана кампания"},
      {{QStringLiteral("--bots"), QStringLiteral("17"), campaign}, "неверное значение --bots: 17"},
      {{QStringLiteral("--port"), QStringLiteral("x"), campaign}, "неверное значение --port: x"},
      {{QStringLiteral("--sides"), QStringLiteral("1,9"), campaign}, "неверное значение --sides: 1,9"},
      {{QStringLiteral("--ticks"), campaign}, "неверное значение --ticks"},
      {{QStringLiteral("--fly"), QStringLiteral("1"), campaign}, "неизвестный параметр --fly"},
      {{QStringLiteral("--input"), QString::fromStdString(dir.PathOf("bad-input.txt")), campaign},
       "строка ввода 2: ожидается ТАКТ БОТ СЛОВО"},
      {{QStringLiteral("--exe"), QStringLiteral("/nonexistent/quorvex"), campaign},
       "не читается программа игры /nonexistent/quorvex, чью контрольную сумму проверяет сервер"},
  };
  for (const auto& [arguments, message] : cases) {
    const BotRun run = RunBots(arguments);
    EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString() << "\n" << run.out;
    EXPECT_NE(run.out.find(message), std::string::npos) << message << "\n" << run.out;
  }
}

TEST(DedicatedServer, RefusesBadServerSwitches) {
  const QString campaign = QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc");
  struct Case {
    const char* program;
    QStringList arguments;
    QByteArray message;
  };
  std::vector<Case> cases;
  for (const char* program : {GameProgram, ServerProgram}) {
    cases.push_back({program, {campaign, QStringLiteral("100"), QStringLiteral("--log-format"), QStringLiteral("xml")},
                     "--log-format — text или json"});
    cases.push_back({program, {campaign, QStringLiteral("100"), QStringLiteral("--control")}, "после --control нужно значение"});
    cases.push_back({program, {campaign, QStringLiteral("100"), QStringLiteral("--fast")}, "неизвестный ключ --fast"});
    cases.push_back({program, {campaign, QStringLiteral("100"), QStringLiteral("--idle-kick"), QStringLiteral("soon")},
                     "--idle-kick — целое число от 0 и больше, а не soon"});
    cases.push_back({program, {campaign, QStringLiteral("100"), QStringLiteral("--max-per-address"), QStringLiteral("-1")},
                     "--max-per-address — целое число от 0 и больше, а не -1"});
    cases.push_back({program, {campaign, QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("70000")},
                     "PORT"});
  }
  cases.push_back({GameProgram, {campaign, QStringLiteral("--log-format"), QStringLiteral("json")},
                   "— для выделенного сервера"});
  // quorvex-server is nothing but a server: a match length below 0 or no
  // campaign at all is refused.
  cases.push_back({ServerProgram, {campaign, QStringLiteral("-1")}, "MATCH_TICKS — 0 или больше"});
  cases.push_back({ServerProgram, {}, "Использование: quorvex-server КАМПАНИЯ"});
  for (const Case& c : cases) {
    QProcess server;
    server.start(Built(c.program), c.arguments);
    ASSERT_TRUE(server.waitForFinished(20000));
    EXPECT_EQ(server.exitCode(), 2) << c.program << " " << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(server.readAllStandardError().contains(c.message)) << c.program << " " << c.message.toStdString();
  }
}

// --idle-kick: a connection that took a slot and never plays leaves the
// game after the limit, and the event log says why.
TEST(DedicatedServer, IdleKickDisconnectsAPlayerWhoNeverPlays) {
  QProcess server;
  const uint16_t port = StartServer(server, test::BuiltGameDir() + "/map/arena_cross.mmc", QStringLiteral("1000"),
                                    {QStringLiteral("--idle-kick"), QStringLiteral("1"), QStringLiteral("--log-format"),
                                     QStringLiteral("json")});
  ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
  nettest::RawPeer idle(port);
  ASSERT_TRUE(idle.Connected());
  idle.Send(EncodeHello(nettest::HelloOf("Idle", 1)));
  // The idle match of 3 ticks brings it into the game, 25 ticks of 40 ms
  // without a word take it out.
  EXPECT_TRUE(PumpUntil([&] { return idle.Closed(); }, 15000));
  server.kill();
  server.waitForFinished(10000);
  const QByteArray events = server.readAllStandardError();
  EXPECT_TRUE(events.contains("\"name\":\"Idle\",\"reason\":\"idle\"")) << events.toStdString();
}

TEST(DedicatedServer, NeedsAnExistingCampaign) {
  for (const char* program : {GameProgram, ServerProgram}) {
    QProcess server;
    server.start(Built(program), {QStringLiteral("/nonexistent/none.mmc"), QStringLiteral("0")});
    ASSERT_TRUE(server.waitForFinished(20000));
    EXPECT_EQ(server.exitCode(), 2) << program;
    EXPECT_TRUE(server.readAllStandardError().contains("existing campaign file")) << program;
  }
}

// quorvex-server announces the digest of the game program beside it; alone
// in a folder it says so and does not start.
TEST(DedicatedServer, ServerWithoutTheGameProgramDoesNotStart) {
  test::TempGameDir dir;
  const QString alone = QString::fromStdString(dir.PathOf("quorvex-server"));
  ASSERT_TRUE(QFile::copy(Built(ServerProgram), alone));
  QProcess server;
  server.start(alone, {QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc"), QStringLiteral("100"),
                       QStringLiteral("3"), QStringLiteral("0")});
  ASSERT_TRUE(server.waitForFinished(20000));
  EXPECT_EQ(server.exitCode(), 2);
  const QByteArray err = server.readAllStandardError();
  EXPECT_TRUE(err.contains("cannot read the game program " + QFile::encodeName(QString::fromStdString(dir.PathOf("quorvex")))))
      << err.toStdString();
  EXPECT_TRUE(server.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace quorvex
