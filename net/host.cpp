// The host's side of the connections: the server, the slot table, the
// framing of what each client sends, hellos and inputs.
#include <QDateTime>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/play/tick.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/session.h"

namespace quorvex {
namespace {

// How long a closed connection may take to deliver what was written to it.
constexpr int CloseGraceMs = 5000;
// The most connections taken from the listening queue at one go; the rest
// wait for the next turn of the event loop, so that a storm of connections
// cannot keep the game from its ticks.
constexpr int AcceptBurst = 64;

// What one connection may cost the server in one turn of the event loop:
// the bytes of its messages handled at one go (some ninety hellos, or
// thousands of input words, far above what a player sends in a tick). What
// is left waits for the next turn, after the other connections and the
// tick. The socket itself holds at most PeerReadBuffer bytes; past that the
// system holds the rest and the sender has to wait.
constexpr size_t PeerReadBudget = 8 * 1024;
constexpr qint64 PeerReadBuffer = 64 * 1024;
// A player in the lobby says hello again whenever its name, side or
// character changes; more than this many hellos in a second are not read
// into the roster at once: the latest of them is, when the second is over.
constexpr int32_t HellosPerSecond = 4;
constexpr int64_t HelloWindowMs = 1000;

// Wrong passwords from one address: the first FreeGuesses are refused one by
// one; each further one holds the address back (its hellos are refused
// unread) for twice as long as the one before, from a second up to
// MaxGuessDelayMs; LockoutGuesses within GuessWindowMs hold it back for
// LockoutMs. A right password forgets the address's wrong ones.
constexpr int32_t FreeGuesses = 5;
constexpr int32_t LockoutGuesses = 20;
constexpr int64_t MaxGuessDelayMs = 60 * 1000;
constexpr int64_t LockoutMs = 5 * 60 * 1000;
constexpr int64_t GuessWindowMs = 10 * 60 * 1000;
// The most addresses remembered for their wrong passwords.
constexpr size_t MaxGuessRecords = 4096;

}  // namespace

int64_t Session::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint16_t Session::ServerPort() const {
  return server_ != nullptr && server_->isListening() ? server_->serverPort() : 0;
}

bool Session::ServerListening() const { return server_ != nullptr && server_->isListening(); }

void Session::StartServer() {
  if (ServerListening()) return;
  const auto port = static_cast<uint16_t>(std::clamp(options.port, 0, 65535));
  if (!Listen(QHostAddress::Any, port)) Fail("Не удается открыть порт сервера: ", std::to_string(options.port));
}

bool Session::Listen(const QHostAddress& address, uint16_t port) {
  if (server_ == nullptr) {
    server_ = new QTcpServer(&anchor_);
    acceptPause_.setSingleShot(true);
    QObject::connect(&acceptPause_, &QTimer::timeout, &anchor_, [this] {
      if (acceptNotifier_ != nullptr) acceptNotifier_->setEnabled(true);
    });
  }
  if (!server_->listen(address, port)) return false;
  Event("listening", {{"port", static_cast<int32_t>(server_->serverPort())}});
  // The server's own accepting tries a failing accept again at once for as
  // long as the connection waits in the queue (all of a core when no file
  // descriptor is left): the session accepts itself and pauses instead.
  server_->pauseAccepting();
  delete acceptNotifier_;
  acceptNotifier_ = new QSocketNotifier(server_->socketDescriptor(), QSocketNotifier::Read, &anchor_);
  QObject::connect(acceptNotifier_, &QSocketNotifier::activated, &anchor_,
                   [this] { RunGuarded([&] { AcceptPending(); }); });
  return true;
}

void Session::StopListening() {
  acceptPause_.stop();
  // The notifier goes before the descriptor it watches.
  delete acceptNotifier_;
  acceptNotifier_ = nullptr;
  if (server_ != nullptr) server_->close();
}

void Session::StopServer() {
  StopListening();
  // Closing a connection frees its slot and broadcasts; the server no longer
  // listens, so nothing is sent.
  while (!peers_.empty()) ClosePeer(peers_.begin()->first, "server stopped");
}

void Session::Event(std::string_view event, std::initializer_list<EventField> fields) {
  if (events != nullptr) events->Write(event, fields);
}

std::vector<ConnectionInfo> Session::Connections() const {
  std::vector<ConnectionInfo> list;
  for (const auto& [id, peer] : peers_) {
    if (peer.overflowed) continue;
    list.push_back(ConnectionInfo{id, SlotOf(id), peer.address, peer.connectedAtMs});
  }
  return list;
}

bool Session::Disconnect(int32_t slot, const std::string& why) {
  if (slot < 0 || slot >= MaxSlots || game.SlotSockets[slot] < 0) return false;
  ClosePeer(game.SlotSockets[slot], why);
  return true;
}

int32_t Session::DropBanned(const std::string& why) {
  if (bans == nullptr) return 0;
  std::vector<int32_t> banned;
  for (const auto& [id, peer] : peers_) {
    if (bans->Banned(QHostAddress(QString::fromStdString(peer.address)))) banned.push_back(id);
  }
  for (const int32_t id : banned) ClosePeer(id, why);
  return static_cast<int32_t>(banned.size());
}

size_t Session::QueuedBytes() const {
  size_t total = 0;
  for (const QTcpSocket* socket : anchor_.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
    if (socket != client_.data()) total += static_cast<size_t>(socket->bytesToWrite());
  }
  return total;
}

size_t Session::PendingBytes() const {
  size_t total = 0;
  for (const auto& [id, peer] : peers_) {
    total += peer.pending.size() - peer.pendingAt + static_cast<size_t>(peer.socket->bytesAvailable());
  }
  return total;
}

// Takes the connections waiting in the listening queue.
void Session::AcceptPending() {
  for (int n = 0; n < AcceptBurst && acceptNotifier_ != nullptr; ++n) {
    const int fd = ::accept4(static_cast<int>(acceptNotifier_->socket()), nullptr, nullptr,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;  // that one is gone; the next may wait
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;   // the queue is empty
      // Out of descriptors or memory: the connection stays queued until
      // something is freed.
      PauseAccepting();
      return;
    }
    auto* socket = new QTcpSocket(&anchor_);
    if (!socket->setSocketDescriptor(fd)) {
      ::close(fd);
      delete socket;
      PauseAccepting();
      return;
    }
    Server1Accept(socket);
  }
}

void Session::PauseAccepting() {
  if (acceptNotifier_ == nullptr) return;
  acceptNotifier_->setEnabled(false);
  acceptPause_.start(AcceptPauseMs);
}

void Session::Server1Accept(QTcpSocket* socket) {
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  const int32_t id = nextPeerId_++;
  const QHostAddress address = PlainAddress(socket->peerAddress());
  const std::string addressText = address.toString().toStdString();
  // A connection from this machine may be the host's own client, which a
  // guesser on the same machine must not lock out: its hello decides.
  if (!address.isLoopback() && HeldBack(addressText)) {
    // An address that keeps guessing passwords: refused unheard, and the
    // event log, which has named it once, does not hear of every try.
    socket->abort();
    socket->deleteLater();
    return;
  }
  const bool tooMany = TooManyFrom(address);
  Peer& peer = peers_[id];
  peer.socket = socket;
  peer.address = addressText;
  peer.connectedAtMs = QDateTime::currentMSecsSinceEpoch();
  peer.quiet = Watched(addressText);
  if (!peer.quiet) Event("connection", {{"connection", id}, {"address", peer.address}});
  if (bans != nullptr && bans->Banned(address)) {
    // Refused before it can say anything: as if the socket had failed.
    ClosePeer(id, "banned", true);
    return;
  }
  if (tooMany) {
    ClosePeer(id, "too many connections from the address", true);
    return;
  }
  // Past this the system keeps what the peer sends, and a peer that sends
  // faster than the server reads waits for it.
  socket->setReadBufferSize(PeerReadBuffer);
  QObject::connect(socket, &QTcpSocket::readyRead, &anchor_,
                   [this, id] { RunGuarded([&] { Server1ClientRead(id); }); });
  QObject::connect(socket, &QTcpSocket::disconnected, &anchor_,
                   [this, id] { RunGuarded([&] { ClosePeer(id, "closed by the client"); }); });
  // A socket error frees the slot and closes the connection, silently.
  QObject::connect(socket, &QTcpSocket::errorOccurred, &anchor_,
                   [this, id] { RunGuarded([&] { PeerError(id); }); });
  // A connection that has not said hello in time goes; one that has holds a
  // slot by then.
  QTimer::singleShot(std::max(0, options.helloTimeoutMs), socket, [this, id] {
    RunGuarded([&] {
      if (peers_.count(id) != 0 && SlotOf(id) < 0) ClosePeer(id, "no hello in time");
    });
  });
  // Bytes may have arrived before the signals were connected.
  if (socket->bytesAvailable() > 0) Server1ClientRead(id);
}

void Session::PeerError(int32_t id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  if (it->second.socket->error() == QAbstractSocket::RemoteHostClosedError) {
    ClosePeer(id, "closed by the client");
  } else {
    ClosePeer(id, "socket error: " + it->second.socket->errorString().toStdString());
  }
}

int32_t Session::SlotOf(int32_t id) const {
  for (int32_t i = 0; i < MaxSlots; ++i) {
    if (game.SlotSockets[i] == id) return i;
  }
  return -1;
}

bool Session::InRunningGame(int32_t slot) const {
  if (!game.GameRunning || slot < 0 || slot >= MaxSlots) return false;
  if (slot >= static_cast<int32_t>(game.Players.size()) || !game.Players[slot]) return false;
  return game.Players[slot]->socket >= 0 && game.Players[slot]->socket == game.SlotSockets[slot];
}

bool Session::ConnectedPlayer() const {
  for (int32_t i = 0; i < MaxSlots && i < static_cast<int32_t>(game.Players.size()); ++i) {
    const TPlayer* p = game.Players[i].get();
    if (p != nullptr && p->socket >= 0 && p->socket == game.SlotSockets[i]) return true;
  }
  return false;
}

// Handles the whole messages connection id has sent, up to the read budget;
// a turn of its own later takes up what is left.
void Session::Server1ClientRead(int32_t id) {
  batching_ = true;
  size_t taken = 0;
  while (taken < PeerReadBudget) {
    const size_t size = ReadPeerMessage(id);
    if (size == 0) break;
    taken += size;
  }
  batching_ = false;
  if (broadcastPending_) {
    broadcastPending_ = false;
    BroadcastState(false);
  }
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  // What has been handled leaves the tick's buffer; a buffer a flood made
  // large goes back to the system.
  peer.pending.erase(0, peer.pendingAt);
  peer.pendingAt = 0;
  if (peer.pending.empty() && peer.pending.capacity() > 4096) std::string().swap(peer.pending);
  if (taken < PeerReadBudget || peer.readLater) return;
  peer.readLater = true;
  QTimer::singleShot(0, &anchor_, [this, id] {
    RunGuarded([&] {
      auto later = peers_.find(id);
      if (later == peers_.end()) return;
      later->second.readLater = false;
      Server1ClientRead(id);
    });
  });
}

// Reads and handles the next whole message of connection id; returns its
// size. 0 when fewer bytes than that message have arrived, or the
// connection is gone.
size_t Session::ReadPeerMessage(int32_t id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return 0;
  Peer& peer = it->second;
  const int32_t slot = SlotOf(id);
  size_t size = HelloSize;
  if (peer.helloRest) {
    size = HelloSize - InputSize;
  } else if (InRunningGame(slot)) {
    size = InputSize;
  }
  const size_t early = peer.pending.size() - peer.pendingAt;
  if (early + static_cast<size_t>(peer.socket->bytesAvailable()) < size) return 0;
  // The bytes the tick read first, then the socket's.
  Bytes bytes(size);
  const size_t fromPending = std::min(size, early);
  std::copy_n(peer.pending.begin() + static_cast<std::ptrdiff_t>(peer.pendingAt), fromPending, bytes.begin());
  peer.pendingAt += fromPending;
  const auto rest = static_cast<qint64>(size - fromPending);
  if (rest > 0 && peer.socket->read(reinterpret_cast<char*>(bytes.data() + fromPending), rest) != rest) return 0;
  if (peer.helloRest) {
    // The rest of a hello sent during the game: read and dropped.
    peer.helloRest = false;
    return size;
  }
  if (size == InputSize) {
    HostInput(slot, *DecodeInput(bytes));
    if (*DecodeInput(bytes) == HelloKind) peer.helloRest = true;
    return size;
  }
  HostHello(id, *DecodeHello(bytes));
  return peers_.count(id) != 0 ? size : 0;
}

// While the game timer runs, the connections of the players in the running
// game are read once a tick, just before the tick is built, instead of as
// each input word arrives: the socket's low-water mark is raised so that the
// system does not wake the server for a few bytes (an end of the connection
// or an error still wakes it, and the socket handles those as before). The
// tick then takes what has arrived straight from the network. An input word
// lands in the same tick either way, the one built after its arrival; the
// server is spared a wake-up, a poll over all its connections and a read for
// every player's every input, most of its work between ticks.
namespace {

// Far above what a player sends in a tick (a two-byte input word), and
// small enough to fit the socket's receive buffer as it is: only a peer
// that floods the server reaches it, and the socket then reads as usual.
constexpr int QuietLowWater = 16 * 1024;
// The most the tick reads from one connection at once; what is left waits
// for the next tick (or wakes the socket, past the low-water mark).
constexpr size_t TickReadLimit = 64 * 1024;

}  // namespace

void Session::ReadAtTick(Peer& peer, bool atTick) {
  if (peer.readAtTick == atTick) return;
  const auto fd = static_cast<int>(peer.socket->socketDescriptor());
  if (fd < 0) return;
  const int lowWater = atTick ? QuietLowWater : 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &lowWater, sizeof lowWater) != 0) return;
  peer.readAtTick = atTick;
}

void Session::ReadPlayersAtTick() {
  std::vector<int32_t> ids;
  for (auto& [id, peer] : peers_) {
    const bool atTick = game.ServerMode && timerEnabled_ && !peer.overflowed && InRunningGame(SlotOf(id));
    ReadAtTick(peer, atTick);
    if (peer.readAtTick) ids.push_back(id);
  }
  for (const int32_t id : ids) {
    auto it = peers_.find(id);
    if (it == peers_.end()) continue;  // a message before closed it
    Peer& peer = it->second;
    // What the socket read before comes first.
    if (peer.socket->bytesAvailable() > 0) peer.pending += peer.socket->readAll().toStdString();
    const auto fd = static_cast<int>(peer.socket->socketDescriptor());
    char chunk[4096];
    size_t taken = 0;
    // A peer that sends faster than its messages are handled leaves its
    // bytes to the system.
    while (fd >= 0 && taken < TickReadLimit && peer.pending.size() - peer.pendingAt < TickReadLimit) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        peer.pending.append(chunk, static_cast<size_t>(n));
        taken += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < sizeof chunk) break;  // that was all
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The end of the connection or an error: the socket takes it up as
      // usual once it is woken again for every byte.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ReadAtTick(peer, false);
      break;
    }
    Server1ClientRead(id);
  }
}

void Session::ReadAsBytesArrive() {
  for (auto& [id, peer] : peers_) ReadAtTick(peer, false);
}

void Session::HostInput(int32_t slot, uint16_t word) {
  TPlayer* p = FindPlayer(game, slot);
  if (p == nullptr) return;
  p->idle = 0;
  if (word == HelloKind) return;
  AcceptInput(p->input, word);
}

void Session::HostHello(int32_t id, const Hello& hello) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  int32_t slot = SlotOf(id);
  const bool known = slot >= 0;
  if (known) {
    if (!form.noChanges && HelloNow(id, hello)) ApplyHello(id, slot, hello, false);
    return;
  }
  if (HeldBack(peer.address) && !OwnClientsConnection(*peer.socket)) {
    // A connection opened before its address was held back, or one from
    // this machine that is not the host's own client.
    peer.quiet = true;
    ClosePeer(id, "wrong password");
    return;
  }
  const char* refusal = nullptr;
  if (hello.password != form.password) {
    refusal = "wrong password";
    if (CountWrongPassword(peer.address)) {
      peer.quiet = true;
      ClosePeer(id, refusal);
      return;
    }
  } else {
    for (int32_t i = 0; i < MaxSlots && slot < 0; ++i) {
      if (game.SlotSockets[i] < 0 && ComputerAt(i) == nullptr) slot = i;
    }
    // A person takes the place of a computer player of the fill.
    for (int32_t i = MaxSlots - 1; i >= 0 && slot < 0; --i) {
      if (game.SlotSockets[i] < 0 && computerFilled_[i] && RemoveComputer(i)) slot = i;
    }
    if (slot < 0) refusal = "roster full";
  }
  if (refusal != nullptr) {
    Event("hello_refused", {{"connection", id}, {"name", Utf8FromCp1251(hello.name)}, {"reason", refusal}});
    ClosePeer(id, refusal);
    return;
  }
  guesses_.erase(peer.address);
  game.SlotSockets[slot] = id;
  ApplyHello(id, slot, hello, true);
  FillComputers();
}

// Whether a hello of a connection that holds a slot goes into the roster
// now. Past the allowance of the second, the latest hello waits for its end.
bool Session::HelloNow(int32_t id, const Hello& hello) {
  Peer& peer = peers_.at(id);
  const int64_t now = NowMs();
  if (now - peer.helloWindowMs >= HelloWindowMs) {
    peer.helloWindowMs = now;
    peer.hellosInWindow = 0;
  }
  if (peer.hellosInWindow < HellosPerSecond) {
    peer.hellosInWindow += 1;
    return true;
  }
  const bool scheduled = peer.laterHello.has_value();
  peer.laterHello = hello;
  if (scheduled) return false;
  const auto wait = static_cast<int>(std::max<int64_t>(1, peer.helloWindowMs + HelloWindowMs - now));
  QTimer::singleShot(wait, &anchor_, [this, id] {
    RunGuarded([&] {
      auto it = peers_.find(id);
      if (it == peers_.end() || !it->second.laterHello) return;
      const Hello later = *it->second.laterHello;
      it->second.laterHello.reset();
      // A game begun meanwhile has its roster: a hello of one of its players
      // is dropped, as one sent during the game is.
      if (InRunningGame(SlotOf(id))) return;
      HostHello(id, later);
    });
  });
  return false;
}

// Counts a wrong password from address. True when the address is held back
// from this try on: the event log names it once, and its tries are not
// logged one by one.
bool Session::CountWrongPassword(const std::string& address) {
  const int64_t now = NowMs();
  if (guesses_.size() >= MaxGuessRecords && guesses_.count(address) == 0) {
    // Forget the addresses whose window is over, or else the oldest.
    std::erase_if(guesses_, [&](const auto& entry) {
      return entry.second.heldUntilMs <= now && now - entry.second.firstMs > GuessWindowMs;
    });
    if (guesses_.size() >= MaxGuessRecords) {
      auto oldest = std::min_element(guesses_.begin(), guesses_.end(), [](const auto& a, const auto& b) {
        return a.second.firstMs < b.second.firstMs;
      });
      guesses_.erase(oldest);
    }
  }
  Guesses& g = guesses_[address];
  if (g.wrong == 0 || (now - g.firstMs > GuessWindowMs && g.heldUntilMs <= now)) g = Guesses{0, now, 0, false};
  g.wrong += 1;
  if (g.wrong <= FreeGuesses) return false;
  const int32_t doubling = std::min(g.wrong - FreeGuesses - 1, 16);
  const int64_t delay =
      g.wrong >= LockoutGuesses ? LockoutMs : std::min<int64_t>(MaxGuessDelayMs, int64_t{1000} << doubling);
  g.heldUntilMs = now + delay;
  if (!g.reported) {
    g.reported = true;
    Event("password_guessing", {{"address", address}, {"tries", g.wrong}});
  }
  return true;
}

bool Session::OwnClientsConnection(const QTcpSocket& socket) const {
  return client_ != nullptr && client_->state() == QAbstractSocket::ConnectedState &&
         socket.peerAddress().isLoopback() && socket.peerPort() == client_->localPort() &&
         client_->peerPort() == socket.localPort();
}

// Whether hellos from address are refused unheard now.
bool Session::HeldBack(const std::string& address) const {
  auto it = guesses_.find(address);
  return it != guesses_.end() && it->second.heldUntilMs > NowMs();
}

// Whether address is known for guessing passwords: its connections are not
// logged one by one.
bool Session::Watched(const std::string& address) const {
  auto it = guesses_.find(address);
  return it != guesses_.end() && it->second.reported;
}

// Whether address holds as many connections as it may.
bool Session::TooManyFrom(const QHostAddress& address) const {
  if (limits.perAddress <= 0 || (address.isLoopback() && !limits.loopbackCounts)) return false;
  const std::string text = address.toString().toStdString();
  int32_t count = 0;
  for (const auto& [id, peer] : peers_) count += peer.address == text ? 1 : 0;
  return count >= limits.perAddress;
}

// A dedicated server's players who have sent no input word for the idle
// limit lose their connection.
void Session::KickIdlePlayers() {
  if (limits.idleKickSeconds <= 0 || !game.ServerMode || !game.GameRunning) return;
  const int64_t ticks = int64_t{limits.idleKickSeconds} * 1000 / std::max(1, game.machine.Speed);
  std::vector<int32_t> idle;
  for (int32_t i = 0; i < MaxSlots && i < static_cast<int32_t>(game.Players.size()); ++i) {
    const TPlayer* p = game.Players[i].get();
    if (p != nullptr && InRunningGame(i) && p->idle >= ticks) idle.push_back(i);
  }
  for (const int32_t slot : idle) Disconnect(slot, "idle");
}

// A hello of the connection that holds slot goes into the roster.
// first: the hello that took the slot.
void Session::ApplyHello(int32_t id, int32_t slot, const Hello& hello, bool first) {
  roster.names[slot] = hello.name;
  roster.chars[slot] = static_cast<uint16_t>(hello.character);
  roster.sides[slot] = 0;
  const uint8_t side = HelloSide(hello.side);
  if (SideFits(side)) roster.sides[slot] = side;
  if (first) {
    Event("hello_accepted", {{"connection", id},
                             {"slot", slot},
                             {"name", Utf8FromCp1251(hello.name)},
                             {"side", static_cast<int32_t>(roster.sides[slot])}});
  }
  if (batching_) {
    broadcastPending_ = true;
  } else {
    BroadcastState(false);
  }
}

void Session::SendToPeer(int32_t id, const Bytes& bytes) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.overflowed) return;
  QTcpSocket* socket = it->second.socket;
  if (static_cast<size_t>(socket->bytesToWrite()) + bytes.size() > MaxQueuedBytes) {
    // The peer does not read what it is sent. It is closed from the event
    // loop, as on a socket error: the broadcast or tick under way goes on
    // to the others unchanged, and nothing more is queued for this one.
    it->second.overflowed = true;
    QTimer::singleShot(0, &anchor_, [this, id] { RunGuarded([&] { ClosePeer(id, "does not read", true); }); });
    return;
  }
  const char* data = reinterpret_cast<const char*>(bytes.data());
  size_t size = bytes.size();
  // Straight to the network when nothing waits before it: the socket's own
  // write would wake the event loop twice per connection (to start watching
  // for room to write, and to stop) and write at its next turn, which at 16
  // players is most of a server's work per tick. What the network does not
  // take at once (a full send buffer), and any error, is left to the socket,
  // which queues the rest and reports a broken connection as usual.
  if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
    const auto fd = static_cast<int>(socket->socketDescriptor());
    const ssize_t sent = fd >= 0 ? ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL) : -1;
    if (sent > 0) {
      data += sent;
      size -= static_cast<size_t>(sent);
    }
  }
  if (size > 0) socket->write(data, static_cast<qint64>(size));
}

// Closes connection id and runs the host's disconnect handling at once: the
// bytes it still sends are not read.
void Session::ClosePeer(int32_t id, const char* why, bool discardQueued) {
  ClosePeer(id, std::string(why), discardQueued);
}

void Session::ClosePeer(int32_t id, const std::string& why, bool discardQueued) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  QTcpSocket* socket = it->second.socket;
  const int32_t slot = SlotOf(id);
  if (it->second.quiet) {
    // An address guessing passwords: named once in the log already.
  } else if (slot >= 0) {
    Event("disconnection", {{"connection", id},
                            {"address", it->second.address},
                            {"slot", slot},
                            {"name", Utf8FromCp1251(roster.names[slot])},
                            {"reason", why}});
  } else {
    Event("disconnection", {{"connection", id}, {"address", it->second.address}, {"reason", why}});
  }
  peers_.erase(it);
  QObject::disconnect(socket, nullptr, &anchor_, nullptr);
  if (discardQueued) {
    socket->abort();
    socket->deleteLater();
    Server1ClientDisconnect(id);
    return;
  }
  // What was written to it still goes out; then the socket goes.
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  socket->disconnectFromHost();
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
  } else {
    // A peer that reads nothing would keep the closing socket for ever.
    QTimer::singleShot(CloseGraceMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
  }
  Server1ClientDisconnect(id);
}

void Session::Server1ClientDisconnect(int32_t id) {
  const int32_t slot = SlotOf(id);
  if (slot >= 0) {
    game.SlotSockets[slot] = -1;
    roster.names[slot].clear();
    roster.sides[slot] = 0;
    roster.chars[slot] = 0;
  }
  bool any = false;
  for (int32_t s : game.SlotSockets) any = any || s >= 0;
  if (!any) game.TickCount = 0;
  FillComputers();
  BroadcastState(false);
}

}  // namespace quorvex
