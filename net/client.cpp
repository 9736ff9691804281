// The client's side: the connection to the host (the host's own client
// too), its framing (states in the lobby, ticks in the game), the digest
// check and the handling of a broken connection.
#include <QHostAddress>
#include <QTcpSocket>

#include "core/game/game.h"
#include "core/world/text.h"
#include "net/session.h"

namespace quorvex {

bool Session::ClientOpen() const {
  return client_ != nullptr && client_->state() == QAbstractSocket::ConnectedState;
}

void Session::DoConnectClick() {
  // The open connection, if any, closes without a message.
  QuietDisconnect = true;
  Client1Disconnect();
  QuietDisconnect = false;
  const quorvex::ServerAddress address =
      ParseAddress(form.address, static_cast<uint16_t>(std::clamp(options.port, 0, 65535)));
  Connect(address.host, address.port);
}

void Session::Connect(const std::string& host, uint16_t port) {
  StopClient();
  auto* socket = new QTcpSocket(&anchor_);
  client_ = socket;
  clientActive_ = true;
  QObject::connect(socket, &QTcpSocket::connected, &anchor_, [this, socket] {
    if (socket == client_) RunGuarded([&] { Client1Connect(); });
  });
  QObject::connect(socket, &QTcpSocket::readyRead, &anchor_, [this, socket] {
    if (socket == client_) RunGuarded([&] { Client1Read(); });
  });
  QObject::connect(socket, &QTcpSocket::disconnected, &anchor_, [this, socket] {
    if (socket == client_) RunGuarded([&] { Client1Disconnect(); });
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, &anchor_, [this, socket] {
    if (socket == client_) RunGuarded([&] { Client1Error(); });
  });
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket->connectToHost(QStringFromCp1251(host), port);
  if (socket->state() == QAbstractSocket::UnconnectedState && socket == client_) {
    static const std::string failed = Cp1251FromUtf8("Не удалось подключиться.");
    view.ShowError(ErrorCaption(), failed);
  }
}

// Drops the client connection without running the disconnect handling.
void Session::StopClient() {
  QTcpSocket* socket = client_;
  client_ = nullptr;
  clientActive_ = false;
  if (socket == nullptr) return;
  QObject::disconnect(socket, nullptr, &anchor_, nullptr);
  socket->abort();
  socket->deleteLater();
}

void Session::Client1Connect() { SendHello(); }

void Session::SendHello() {
  if (!ClientOpen()) return;
  Hello hello;
  hello.side = form.side < 0 || form.side > 16 ? 1 : static_cast<uint8_t>(form.side);
  hello.character = form.character;
  hello.name = form.name.substr(0, NameCapacity);
  hello.password = form.password.substr(0, PasswordCapacity);
  const Bytes bytes = EncodeHello(hello);
  client_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void Session::SendInput(uint16_t word) {
  if (!ClientOpen()) return;
  const Bytes bytes = EncodeInput(word);
  client_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void Session::Client1Read() {
  // A step may open a modal dialog whose event loop delivers more data: the
  // outer read goes on with it once the step is over.
  if (clientReading_) return;
  clientReading_ = true;
  while (ReadClientMessage()) {
  }
  clientReading_ = false;
}

// Reads and handles the next whole message from the host. False when fewer
// bytes than that message has arrived, or the connection is gone.
bool Session::ReadClientMessage() {
  if (client_ == nullptr || !clientActive_) return false;
  QTcpSocket* socket = client_;
  const size_t size = game.GameRunning ? tickLength_ : StateSize;
  if (socket->bytesAvailable() < static_cast<qint64>(size)) return false;
  Bytes bytes(size);
  if (socket->read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(size)) !=
      static_cast<qint64>(size)) {
    return false;
  }
  if (!game.GameRunning) {
    received = *DecodeState(bytes);
    if (!CheckDigests()) return false;
    ApplyState();
    return client_ == socket;
  }
  const TickMessage tick = *DecodeTick(bytes);
  game.LastTick.flags = tick.flags;
  game.LastTick.seed = tick.seed;
  const size_t words = (size - TickHeaderSize) / 2;
  for (size_t i = 0; i < words; ++i) game.LastTick.inputs[i] = tick.inputs[i];
  if (!CheckDigests()) return false;
  game.rng.seed = tick.seed;
  if ((tick.flags & TickRestart) != 0) {
    // The host restarts: the next message is a state.
    game.GameRunning = false;
    return true;
  }
  Timer1Timer(false);
  return client_ == socket;
}

bool Session::CheckDigests() {
  if (game.IsHost) return true;
  const char* text = nullptr;
  if (received.campaign_digest != game.CampaignDigest) {
    text = "Соединение разорвано. Файлы карт не совпадают.";
  } else if (received.exe_digest != game.ExeDigest) {
    text = "Соединение разорвано. Версии программ не совпадают.";
  } else if (received.script_digest != game.ScriptDigest) {
    text = "Соединение разорвано. Файлы скриптов не совпадают.";
  }
  if (text == nullptr) return true;
  StopGameTimer();
  Client1Disconnect();
  view.ShowError(ErrorCaption(), Cp1251FromUtf8(text));
  return false;
}

void Session::Client1Error() {
  if (client_ == nullptr) return;
  switch (client_->error()) {
    case QAbstractSocket::RemoteHostClosedError:
      // The disconnection itself follows (or has come already).
      if (client_->state() == QAbstractSocket::UnconnectedState) Client1Disconnect();
      return;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
      // Refused or unreachable: closed silently; the disconnect handling
      // says the connection is broken.
      break;
    default:
      view.ShowError(ErrorCaption(), Cp1251FromQString(client_->errorString()));
      break;
  }
  Client1Disconnect();
}

void Session::Client1Disconnect() {
  if (!clientActive_) return;
  StopClient();
  const bool quiet = QuietDisconnect;
  QuietDisconnect = true;  // the server's own connections close without a word
  StopServer();
  QuietDisconnect = quiet;
  StopGameTimer();
  received = LobbyState{};
  ApplyState();
  if (!QuietDisconnect) {
    static const std::string broken =
        Cp1251FromUtf8("Соединение разорвано. Проверьте правильность адреса и пароля.");
    view.ShowError(ErrorCaption(), broken);
  }
}

}  // namespace quorvex
