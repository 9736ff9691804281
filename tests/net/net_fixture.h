// Several game instances in one process, talking over real sockets on the
// loopback address, driven through the Qt event loop with time limits so
// that a failing test cannot hang.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <string>

#include "core/game/game.h"
#include "core/world/digest.h"
#include "net/headless_view.h"
#include "net/session.h"
#include "net/wire.h"
#include "tests/support/fixtures.h"

namespace quorvex::nettest {

// The event loop the sockets need; one per test program.
inline void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_net";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

// Runs the event loop until done() holds or timeoutMs passes; true when done.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The port a started server program says it listens on ("quorvex: server on
// port N" on its standard output); 0 when it stops or says nothing in 20 s.
inline uint16_t ListeningPort(QProcess& server) {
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

// Runs the event loop for a while (to see that something does not happen).
inline void PumpFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline Digest TestExeDigest() { return Md5Of("quorvex test program"); }

// A room of 39 x 23 floor cells with four start points of any side.
inline std::string OpenRoomCampaign() {
  std::string text = "Room\r\nAn open room.~\r\n#\r\nM ";
  text += std::string(2 * CellCount, '0');
  text += "~\r\nS 0 0 5 5\r\nS 0 0 10 5\r\nS 0 0 15 5\r\nS 0 0 20 5\r\n$\r\n";
  return text;
}

// One instance of the game: a view, the game it answers for, a session over
// both, a campaign open.
struct Instance {
  HeadlessView view;
  std::unique_ptr<Game> world;
  std::unique_ptr<Session> session;

  Instance(const std::string& gameDir, const std::string& campaign, SessionOptions options = {},
           const std::string& name = "Player") {
    EnsureApp();
    options.manualTimers = true;
    // A test server takes any free port: a game or a server of the machine
    // may be listening on the game's own.
    options.port = 0;
    world = std::make_unique<Game>(test::ShippedCatalogue(), view);
    session = std::make_unique<Session>(*world, view, options);
    Game& g = session->game;
    g.GameDir = gameDir;
    g.ExeDigest = TestExeDigest();
    session->form.name = name;
    session->OpenCampaign(campaign);
  }

  Game& game() { return session->game; }
  Session& operator*() { return *session; }
  Session* operator->() { return session.get(); }

  // Hosts the game: the server listens and the own client connects.
  void Host() { session->SetMode(LobbyMode::Host); }
  // Connects as a client to a host's server on 127.0.0.1.
  void Join(const Session& host) {
    session->SetMode(LobbyMode::Client);
    session->form.address = "127.0.0.1:" + std::to_string(host.ServerPort());
    session->DoConnectClick();
  }
  std::string LastError() const { return view.errors.empty() ? std::string() : view.errors.back().second; }
};

// A peer that speaks raw bytes: writes what it is given, keeps what it gets.
struct RawPeer {
  QTcpSocket socket;
  QByteArray got;

  explicit RawPeer(uint16_t port) {
    EnsureApp();
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  }
  bool Connected() { return PumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }); }
  void Send(const Bytes& bytes) {
    socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    socket.flush();
  }
  bool Closed() { return socket.state() == QAbstractSocket::UnconnectedState; }
  // Takes the first n bytes received, once they are there.
  std::optional<Bytes> Take(size_t n, int timeoutMs = 5000) {
    if (!PumpUntil([&] { return static_cast<size_t>(got.size()) >= n; }, timeoutMs)) return std::nullopt;
    Bytes out(got.begin(), got.begin() + static_cast<qsizetype>(n));
    got.remove(0, static_cast<qsizetype>(n));
    return out;
  }
};

inline Hello HelloOf(const std::string& name, uint8_t side = 1, const std::string& password = "") {
  Hello hello;
  hello.name = name;
  hello.side = side;
  hello.password = password;
  return hello;
}

}  // namespace quorvex::nettest
