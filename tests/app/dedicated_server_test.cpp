// The real program as a dedicated server in its own process, without a
// display, serving a client of ours.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::PumpUntil;

// Starts the real program as a dedicated server on any free port with 40 ms
// ticks, without a display; returns its port, or 0 when it does not listen.
uint16_t StartServer(QProcess& server, const std::string& campaign, const QString& matchTicks) {
  nettest::EnsureApp();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  server.setProcessEnvironment(env);
  server.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex"),
               {QString::fromStdString(campaign), matchTicks, QStringLiteral("3"), QStringLiteral("0"),
                QStringLiteral("40")});
  if (!server.waitForStarted(10000)) return 0;
  QByteArray out;
  const QRegularExpression listening(QStringLiteral("quorvex: server on port (\\d+)"));
  QRegularExpressionMatch match;
  PumpUntil(
      [&] {
        out += server.readAllStandardOutput();
        match = listening.match(QString::fromUtf8(out));
        return match.hasMatch() || server.state() == QProcess::NotRunning;
      },
      20000);
  return match.hasMatch() ? static_cast<uint16_t>(match.captured(1).toUInt()) : 0;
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
    c->game().ExeDigest = Md5OfFile(test::BuiltGameDir() + "/quorvex").value();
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

TEST(DedicatedServer, ServesAClientWithoutADisplay) {
  const QString program = QString::fromStdString(test::BuiltGameDir() + "/quorvex");
  const std::string campaign = test::BuiltGameDir() + "/map/first.mmc";
  QProcess server;
  // A match of 1000 ticks, 3 ticks while nobody of the game is there.
  const uint16_t port = StartServer(server, campaign, QStringLiteral("1000"));
  ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();

  test::TempGameDir dir;
  nettest::Instance client(dir.Path(), campaign, {}, "Visitor");
  client.game().ExeDigest = Md5OfFile(program.toStdString()).value();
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
  // Nothing but the window system's own notes (Qt's offscreen platform
  // mentions a missing runtime folder) reaches stderr.
  QStringList errors = QString::fromStdString(test::WithoutSanitizerNotes(server.readAllStandardError().toStdString())).split('\n', Qt::SkipEmptyParts);
  errors.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("QStandardPaths:")); });
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST(DedicatedServer, NeedsAnExistingCampaign) {
  QProcess server;
  server.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex"),
               {QStringLiteral("/nonexistent/none.mmc"), QStringLiteral("0")});
  ASSERT_TRUE(server.waitForFinished(20000));
  EXPECT_EQ(server.exitCode(), 2);
  EXPECT_TRUE(server.readAllStandardError().contains("existing campaign file"));
}

}  // namespace
}  // namespace quorvex
