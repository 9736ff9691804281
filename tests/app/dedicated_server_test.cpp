// The real program as a dedicated server in its own process, without a
// display, serving a client of ours.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::PumpUntil;

TEST(DedicatedServer, ServesAClientWithoutADisplay) {
  nettest::EnsureApp();
  const QString program = QString::fromStdString(test::BuiltGameDir() + "/quorvex");
  const std::string campaign = test::BuiltGameDir() + "/map/first.mmc";
  QProcess server;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  server.setProcessEnvironment(env);
  // A match of 1000 ticks, 3 ticks while nobody of the game is there, any
  // free port, 40 ms ticks.
  server.start(program, {QString::fromStdString(campaign), QStringLiteral("1000"), QStringLiteral("3"),
                         QStringLiteral("0"), QStringLiteral("40")});
  ASSERT_TRUE(server.waitForStarted(10000));
  QByteArray out;
  const QRegularExpression listening(QStringLiteral("quorvex: server on port (\\d+)"));
  QRegularExpressionMatch match;
  ASSERT_TRUE(PumpUntil(
      [&] {
        out += server.readAllStandardOutput();
        match = listening.match(QString::fromUtf8(out));
        return match.hasMatch() || server.state() == QProcess::NotRunning;
      },
      20000));
  ASSERT_TRUE(match.hasMatch()) << out.toStdString() << server.readAllStandardError().toStdString();
  const auto port = static_cast<uint16_t>(match.captured(1).toUInt());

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
  QStringList errors = QString::fromUtf8(server.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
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
