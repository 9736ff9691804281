// The real dedicated server (quorvex-server; quorvex as a server refuses the
// same starts), as its operator meets it: what it refuses to start with, and
// a password that outlives the process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/world/text.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::PumpUntil;

QString Program() { return QString::fromStdString(test::BuiltGameDir() + "/quorvex-server"); }
// The game program, whose digest the server announces and quorvex as a server.
QString GameProgram() { return QString::fromStdString(test::BuiltGameDir() + "/quorvex"); }
QString Campaign() { return QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc"); }

// No display, and the user's folders in dir: the password's key is made
// there, not in the home of whoever runs the tests. Qt's runtime folder is
// left unset, which a program on a window system would warn about.
QProcessEnvironment ServerEnvironment(const test::TempGameDir& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.PathOf("config")));
  return env;
}

struct Finished {
  int status = -1;
  QByteArray err;
};

Finished RunToEnd(const test::TempGameDir& dir, const QStringList& arguments, const QString& program = Program()) {
  QProcess server;
  server.setProcessEnvironment(ServerEnvironment(dir));
  server.start(program, arguments);
  Finished run;
  if (!server.waitForFinished(20000)) {
    server.kill();
    server.waitForFinished(5000);
    return run;
  }
  run.status = server.exitStatus() == QProcess::NormalExit ? server.exitCode() : -1;
  run.err = server.readAllStandardError();
  return run;
}

// Each: the arguments after the campaign, and what the one line on stderr
// says. None of them may start a game, with a window or without.
TEST(ServerOperator, BadArgumentsAndFilesStopTheStartWithStatus2) {
  test::TempGameDir dir;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.PathOf("bans-folder"))));
  dir.Write("broken-password.dat", "qvx-sealed1:AAAA\r\n");
  const QString folder = QString::fromStdString(dir.Path());
  const std::vector<std::pair<QStringList, QByteArray>> cases = {
      {{QStringLiteral("abc")}, "MATCH_TICKS (параметр 2) должен быть целым числом, а не \"abc\""},
      {{QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("99999")},
       "PORT (параметр 4) должен быть целым числом от 0 до 65535, а не \"99999\""},
      {{QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("-5")},
       "PORT (параметр 4) должен быть целым числом от 0 до 65535, а не \"-5\""},
      {{QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("fast")},
       "SPEED (параметр 5) должен быть целым числом от 1 до 65535"},
      {{QStringLiteral("100"), QStringLiteral("--control"), folder + QStringLiteral("/missing/control")},
       "--control: нет папки " + folder.toUtf8() + "/missing"},
      {{QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("--ban-list"),
        folder + QStringLiteral("/bans-folder")},
       "quorvex: cannot read the ban list " + folder.toUtf8() + "/bans-folder: the server does not start"},
      {{QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("--password-file"),
        folder + QStringLiteral("/broken-password.dat")},
       "does not open with the key"},
  };
  for (const QString& program : {Program(), GameProgram()}) {
    for (const auto& [arguments, message] : cases) {
      const Finished run = RunToEnd(dir, QStringList{Campaign()} + arguments, program);
      EXPECT_EQ(run.status, 2) << program.toStdString() << " " << arguments.join(' ').toStdString() << "\n"
                               << run.err.toStdString();
      EXPECT_TRUE(run.err.contains(message)) << message.toStdString() << "\n" << run.err.toStdString();
    }
  }

  // With JSON lines on stderr, the refusal is one of them, and nothing else
  // is there.
  const QStringList json = {QStringLiteral("--log-format"), QStringLiteral("json")};
  const std::vector<std::pair<QStringList, QString>> jsonCases = {
      {QStringList{Campaign(), QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("0"),
                   QStringLiteral("--ban-list"), folder + QStringLiteral("/bans-folder")} + json,
       QStringLiteral("cannot read the ban list")},
      {QStringList{folder + QStringLiteral("/none.mmc"), QStringLiteral("100")} + json,
       QStringLiteral("a dedicated server needs an existing campaign file")},
  };
  for (const auto& [arguments, message] : jsonCases) {
    const Finished run = RunToEnd(dir, arguments);
    EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
    int refusals = 0;
    for (const QByteArray& line : QByteArray::fromStdString(test::WithoutSanitizerNotes(run.err.toStdString())).split('\n')) {
      if (line.isEmpty()) continue;
      QJsonParseError error{};
      const QJsonObject event = QJsonDocument::fromJson(line, &error).object();
      EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
      refusals += event.value("event").toString() == QStringLiteral("error") &&
                          event.value("message").toString().startsWith(message)
                      ? 1
                      : 0;
    }
    EXPECT_EQ(refusals, 1) << run.err.toStdString();
  }
}

// Starts the server on any free port with JSON lines; its port, or 0.
uint16_t Start(QProcess& server, const test::TempGameDir& dir, const QString& passwordFile) {
  nettest::EnsureApp();
  server.setProcessEnvironment(ServerEnvironment(dir));
  server.start(Program(), {Campaign(), QStringLiteral("1000"), QStringLiteral("3"), QStringLiteral("0"),
                           QStringLiteral("40"), QStringLiteral("--log-format"), QStringLiteral("json"),
                           QStringLiteral("--password-file"), passwordFile, QStringLiteral("--ban-list"),
                           QString::fromStdString(dir.PathOf("bans.txt"))});
  return nettest::ListeningPort(server);
}

// A client that asks to join with password; true when it plays, false when
// the server closed its connection.
bool Joins(const test::TempGameDir& dir, uint16_t port, const std::string& password) {
  nettest::Instance client(dir.Path(), Campaign().toStdString(), {}, "Visitor");
  client.game().ExeDigest = Md5OfFile(GameProgram().toStdString()).value();
  client->form.password = password;
  client->SetMode(LobbyMode::Client);
  client->Connect("127.0.0.1", port);
  PumpUntil([&] { return !client.view.errors.empty() || client.game().TickCount >= 2; }, 20000);
  return client.view.errors.empty() && client.game().TickCount >= 2;
}

// The password set on the console holds after the process dies and a
// service manager starts it again; nothing but JSON lines reaches stderr.
TEST(ServerOperator, ThePasswordOutlivesACrash) {
  test::TempGameDir dir;
  const QString passwordFile = QString::fromStdString(dir.PathOf("server-password.dat"));
  QByteArray err;
  {
    QProcess server;
    const uint16_t port = Start(server, dir, passwordFile);
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
    server.write("password секрет 1\n");
    QByteArray out;
    ASSERT_TRUE(PumpUntil([&] {
      out += server.readAllStandardOutput();
      return out.contains("\n");
    }));
    EXPECT_EQ(out.toStdString(), "password changed, kept in " + passwordFile.toStdString() + " for the next start\n");
    ::kill(static_cast<pid_t>(server.processId()), SIGKILL);
    ASSERT_TRUE(server.waitForFinished(10000));
    err += server.readAllStandardError();
  }
  QProcess server;
  const uint16_t port = Start(server, dir, passwordFile);
  ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
  EXPECT_FALSE(Joins(dir, port, ""));
  EXPECT_FALSE(Joins(dir, port, "??????"));
  EXPECT_TRUE(Joins(dir, port, Cp1251FromUtf8("секрет 1")));
  server.write("quit\n");
  ASSERT_TRUE(PumpUntil([&] { return server.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(server.exitCode(), 0);
  err += server.readAllStandardError();

  int qtMessages = 0;
  int refused = 0;
  for (const QByteArray& line : QByteArray::fromStdString(test::WithoutSanitizerNotes(err.toStdString())).split('\n')) {
    if (line.isEmpty()) continue;
    QJsonParseError error{};
    const QJsonObject event = QJsonDocument::fromJson(line, &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    qtMessages += event.value("event").toString() == QStringLiteral("qt_message") ? 1 : 0;
    refused += event.value("reason").toString() == QStringLiteral("wrong password") &&
                       event.value("event").toString() == QStringLiteral("hello_refused")
                   ? 1
                   : 0;
  }
  EXPECT_EQ(refused, 2);
  // The server uses no window system, so Qt has nothing to say about a
  // missing runtime folder (whatever Qt says comes as JSON: qt_messages_test).
  EXPECT_EQ(qtMessages, 0) << err.toStdString();
  EXPECT_FALSE(err.contains("секрет")) << err.toStdString();
}

}  // namespace
}  // namespace quorvex
