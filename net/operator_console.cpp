#include "net/operator_console.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstdio>

#include "core/game/game.h"
#include "core/world/text.h"
#include "net/ban_list.h"
#include "net/event_log.h"
#include "net/session.h"

namespace quorvex {
namespace {

// A command line longer than this is not a command: the rest is dropped.
constexpr size_t MaxCommandLine = 4096;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string Quoted(const std::string& cp1251) { return "\"" + Utf8FromCp1251(cp1251) + "\""; }

// 83 seconds as 1:23, 3723 as 1:02:03.
std::string Duration(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

std::optional<int32_t> SlotNumber(std::string_view text) {
  int32_t slot = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), slot);
  if (error != std::errc() || end != text.data() + text.size() || slot < 0 || slot >= MaxSlots) return std::nullopt;
  return slot;
}

// " level N \"name\"" of the level the player of `slot` is on, empty when
// it has no figure in the game.
std::string LevelOfSlot(Game& g, int32_t slot) {
  const TPlayer* p = FindPlayer(g, slot);
  const TMazeMaps* map = CurrentMap(g);
  if (!g.GameRunning || p == nullptr || map == nullptr) return {};
  const TMazeObject* figure = g.objects.Get(p->obj);
  if (figure == nullptr || figure->lv < 0 || figure->lv >= map->level_count()) return {};
  return " level " + std::to_string(figure->lv) + " " + Quoted(map->levels[figure->lv].name);
}

// The uid of the process at the other end of a local socket, or -1.
int64_t PeerUid(qintptr descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return credentials.uid;
}

}  // namespace

OperatorConsole::OperatorConsole(Session& session, EventLog& events, BanList& bans, std::function<void()> quit)
    : session_(session), events_(events), bans_(bans), quit_(std::move(quit)) {}

OperatorConsole::~OperatorConsole() {
  delete stdinNotifier_;
  if (control_ != nullptr) control_->close();  // removes the socket file
}

std::string OperatorConsole::Execute(std::string_view line, std::string_view from) {
  line = Trimmed(line);
  const size_t blank = line.find_first_of(" \t");
  const std::string_view command = line.substr(0, blank);
  const std::string_view argument = blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank));
  const std::string help = std::string(ConsoleHelp) + "\n";
  const std::string source(from);
  Game& g = session_.game;

  if (command == "status" && argument.empty()) return Status();
  if (command == "kick") {
    const std::optional<int32_t> slot = SlotNumber(argument);
    if (!slot) return help;
    if (g.SlotSockets[*slot] < 0) return "slot " + std::to_string(*slot) + " is empty\n";
    const std::string name = Utf8FromCp1251(session_.roster.names[*slot]);
    std::string address;
    for (const ConnectionInfo& c : session_.Connections()) {
      if (c.slot == *slot) address = c.address;
    }
    events_.Write("kick", {{"slot", *slot}, {"name", name}, {"address", address}, {"from", source}});
    session_.Disconnect(*slot, "kicked");
    return "kicked slot " + std::to_string(*slot) + " \"" + name + "\"\n";
  }
  if (command == "ban" || command == "unban") {
    if (argument.empty() || argument.find_first_of(" \t") != std::string_view::npos) return help;
    const std::optional<std::string> entry = CanonicalBanEntry(argument);
    if (!entry) return help;
    const BanList::Change change = command == "ban" ? bans_.Add(*entry) : bans_.Remove(*entry);
    switch (change) {
      case BanList::Change::Invalid:
        return help;
      case BanList::Change::WriteFailed:
        return "cannot write the ban list " + bans_.Path() + "; nothing changed\n";
      case BanList::Change::Unchanged:
        return *entry + (command == "ban" ? " is banned already\n" : " is not banned\n");
      case BanList::Change::Done:
        break;
    }
    events_.Write(command, {{"address", *entry}, {"from", source}});
    if (command == "unban") return "unbanned " + *entry + "\n";
    const int32_t closed = session_.DropBanned("banned");
    return "banned " + *entry + " (" + std::to_string(closed) + " connection" + (closed == 1 ? "" : "s") +
           " closed)\n";
  }
  if (command == "password") {
    const std::string password = Cp1251FromUtf8(argument);
    if (password.size() > PasswordCapacity) {
      return "a password has at most " + std::to_string(PasswordCapacity) + " characters\n";
    }
    session_.form.password = password;
    events_.Write("password_changed", {{"from", source}});
    return password.empty() ? "password cleared\n" : "password changed\n";
  }
  if ((command == "lock" || command == "unlock") && argument.empty()) {
    session_.form.noChanges = command == "lock";
    session_.OptionsChanged();
    events_.Write(command == "lock" ? "roster_locked" : "roster_unlocked", {{"from", source}});
    return command == "lock" ? "roster locked\n" : "roster unlocked\n";
  }
  if (command == "restart" && argument.empty()) {
    if (!g.GameRunning) return "no game is running\n";
    session_.restartReason = "operator";
    session_.N2Click(true);
    return "restarted\n";
  }
  if (command == "quit" && argument.empty()) {
    events_.Write("stop", {{"reason", "quit"}, {"from", source}});
    if (quit_) quit_();
    return "stopping\n";
  }
  return help;
}

std::string OperatorConsole::Status() const {
  Game& g = session_.game;
  const TMazeMaps* map = CurrentMap(g);
  const TMazeLevel* level = CurrentLevel(g);
  std::string out = "campaign \"" + QFileInfo(QString::fromStdString(g.CampaignPath)).fileName().toStdString() + "\"";
  out += " map " + Quoted(map != nullptr ? map->name : std::string());
  out += " level " + Quoted(level != nullptr ? level->name : std::string());
  out += " tick " + std::to_string(g.TickCount);
  if (!g.GameRunning) {
    out += " (no game running)";
  } else if (g.MatchTicks > 0) {
    out += " time left " + Duration(static_cast<int64_t>(g.Countdown) * g.Speed / 1000);
  } else {
    out += " no time limit";
  }
  out += "\n";
  const int64_t now = QDateTime::currentMSecsSinceEpoch();
  int32_t count = 0;
  for (const ConnectionInfo& c : session_.Connections()) {
    const std::string since = Duration((now - c.connectedAtMs) / 1000);
    if (c.slot < 0) {
      out += "connection " + std::to_string(c.id) + " without a slot, address " + c.address + ", connected " + since +
             "\n";
      continue;
    }
    count += 1;
    out += "slot " + std::to_string(c.slot) + " " + Quoted(session_.roster.names[c.slot]) + " side " +
           std::to_string(session_.roster.sides[c.slot]);
    out += LevelOfSlot(g, c.slot);
    out += ", address " + c.address + ", connected " + since + "\n";
  }
  out += std::to_string(count) + " of " + std::to_string(MaxSlots) + " slots taken\n";
  return out;
}

bool OperatorConsole::ListenOnStdin() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return false;
  if (!::isatty(STDIN_FILENO) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return false;
  // Reading the terminal from the background fails instead of stopping the
  // server (the check in ReadStdin keeps it from trying).
  if (::isatty(STDIN_FILENO)) std::signal(SIGTTIN, SIG_IGN);
  stdinNotifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(stdinNotifier_, &QSocketNotifier::activated, [this] { ReadStdin(); });
  return true;
}

void OperatorConsole::ReadStdin() {
  // A server started in the background of a shell must not take the lines
  // typed for the shell, nor be stopped for reading the terminal: it
  // listens again a second later, and reads once it is in the foreground.
  if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
    stdinNotifier_->setEnabled(false);
    QTimer::singleShot(1000, stdinNotifier_, [notifier = stdinNotifier_] { notifier->setEnabled(true); });
    return;
  }
  char chunk[1024];
  const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The other end is gone: the server goes on without a console there.
    stdinNotifier_->setEnabled(false);
    return;
  }
  stdinBuffer_.append(chunk, static_cast<size_t>(n));
  size_t end;
  while ((end = stdinBuffer_.find('\n')) != std::string::npos) {
    const std::string line = stdinBuffer_.substr(0, end);
    stdinBuffer_.erase(0, end + 1);
    const std::string answer = Execute(line, "stdin");
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fflush(stdout);
  }
  if (stdinBuffer_.size() > MaxCommandLine) stdinBuffer_.clear();
}

std::string OperatorConsole::ListenOnControl(const std::string& path) {
  const QString name = QString::fromStdString(path);
  if (QFileInfo::exists(name)) {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) return "another server answers on " + path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) return path + " exists and is not a socket";
    QLocalServer::removeServer(name);
  }
  control_ = std::make_unique<QLocalServer>();
  // The socket is made in a private folder, given the owner's rights only and
  // then moved into place: nobody else can open it, not even for a moment.
  control_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!control_->listen(name)) {
    std::string why = control_->errorString().toStdString();
    control_.reset();
    return "cannot listen on " + path + ": " + why;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    control_.reset();
    return "the control socket " + path + " would be open to other users";
  }
  QObject::connect(control_.get(), &QLocalServer::newConnection, [this] { AcceptControl(); });
  return {};
}

void OperatorConsole::AcceptControl() {
  while (QLocalSocket* socket = control_->nextPendingConnection()) {
    // The socket's rights keep other users out; the peer's credentials are
    // checked as well, in case the folder or the rights were changed later.
    if (PeerUid(socket->socketDescriptor()) != static_cast<int64_t>(::getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guard(socket);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, guard] {
      while (guard && guard->canReadLine()) {
        const QByteArray line = guard->readLine(MaxCommandLine);
        const std::string answer = Execute(line.toStdString(), "control");
        if (guard) {
          guard->write(answer.data(), static_cast<qint64>(answer.size()));
          guard->flush();
        }
      }
      if (guard && guard->bytesAvailable() > static_cast<qint64>(MaxCommandLine)) guard->abort();
    });
  }
}

}  // namespace quorvex
