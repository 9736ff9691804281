// Fuzzing what a network peer can send: the four message decoders, and the
// host's framing over a real loopback connection. A host with its own client
// runs for the whole fuzzing session; each input is one peer that connects,
// sends the bytes in chunks and goes. Whatever it sends, the host must not
// crash or corrupt its game: the own client stays in step with it.
//
// Input: byte 0 picks the mode. Even: the bytes after it go through every
// decoder. Odd: bits 1..6 give the chunk size (1..64), bit 7 asks the host
// to start a game once the peer's first 89 bytes have been read as a hello,
// so that the rest reaches the in-game framing (inputs and hello markers).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/game/world_hash.h"
#include "core/world/catalogue.h"
#include "net/headless_view.h"
#include "net/session.h"
#include "net/wire.h"

namespace {

using namespace quorvex;

void PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

struct FuzzHost {
  HeadlessView view;
  std::unique_ptr<Game> game;
  std::unique_ptr<Session> session;

  FuzzHost() {
    static int argc = 1;
    static char name[] = "net_fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    const QString dir = QDir::temp().filePath(QStringLiteral("quorvex-net-fuzz"));
    QDir().mkpath(dir + QStringLiteral("/Log"));
    QFile campaign(dir + QStringLiteral("/room.mmc"));
    if (!campaign.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    campaign.write("Room\r\nAn open room.~\r\n#\r\nS 0 0 2 2\r\nS 0 0 4 2\r\nS 0 0 6 2\r\n$\r\n");
    campaign.close();
    SessionOptions options;
    options.port = 0;
    options.manualTimers = true;
    game = std::make_unique<Game>(std::make_shared<const Catalogue>(), view);
    session = std::make_unique<Session>(*game, view, options);
    session->game.GameDir = dir.toStdString();
    session->OpenCampaign((dir + QStringLiteral("/room.mmc")).toStdString());
    session->SetMode(LobbyMode::Host);
    PumpUntil([&] { return session->received.slot_count == 1; }, 5000);
    if (session->received.slot_count != 1) std::abort();
  }
};

void Decoders(const uint8_t* data, size_t size) {
  const ByteView bytes(data, size);
  for (size_t n : {HelloSize, InputSize, StateSize}) {
    if (size < n) continue;
    const ByteView head = bytes.first(n);
    if (auto h = DecodeHello(head)) {
      if (DecodeHello(EncodeHello(*h))->name != h->name) std::abort();
    }
    (void)DecodeInput(head);
    if (auto s = DecodeState(head)) {
      if (*DecodeState(EncodeState(*s)) != *s) std::abort();
    }
  }
  for (size_t n = 0; n <= MaxTickSize && n <= size; ++n) {
    if (auto t = DecodeTick(bytes.first(n))) {
      const Bytes again = EncodeTick(*t, n);
      if (!std::equal(again.begin(), again.end(), data)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    Decoders(data + 1, size - 1);
    return 0;
  }
  static FuzzHost host;
  Session& s = *host.session;
  const size_t chunk = ((data[0] >> 1) & 63) + 1;
  const bool startGame = (data[0] & 128) != 0;

  QTcpSocket peer;
  peer.connectToHost(QStringLiteral("127.0.0.1"), s.ServerPort());
  PumpUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }, 2000);
  const size_t before = s.ConnectionCount();
  bool started = false;
  for (size_t pos = 1; pos < size && peer.state() == QAbstractSocket::ConnectedState; pos += chunk) {
    peer.write(reinterpret_cast<const char*>(data + pos), static_cast<qint64>(std::min(chunk, size - pos)));
    peer.flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (startGame && !started && pos + chunk > HelloSize) {
      PumpUntil([&] { return peer.bytesToWrite() == 0; }, 500);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      s.DoStartClick();
      started = true;
    }
  }
  PumpUntil([&] { return peer.bytesToWrite() == 0; }, 2000);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (s.game.GameRunning) {
    // The host's own world steps through its own client: it must.
    const int32_t tick = s.game.TickCount;
    s.Timer1Timer(true);
    PumpUntil([&] { return s.game.TickCount != tick; }, 2000);
    if (s.game.TickCount == tick) std::abort();
  }
  peer.abort();
  PumpUntil([&] { return s.ConnectionCount() < before || before == 0; }, 2000);
  if (s.game.SlotSockets[0] < 0) std::abort();  // the own client keeps slot 0
  if (s.game.GameRunning) {
    // Back to a fresh lobby for the next peer.
    s.SetMode(LobbyMode::None);
    s.SetMode(LobbyMode::Host);
    PumpUntil([&] { return s.received.slot_count == 1; }, 5000);
    if (s.received.slot_count != 1) std::abort();
  }
  return 0;
}
