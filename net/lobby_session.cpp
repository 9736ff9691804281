// The lobby's logic in a session: campaign and mode, the roster on the host
// (hellos fill it, the slot menu edits it, BroadcastState sends it), the
// roster a client receives (ApplyState), the start and the lobby's timer.
#include <QDateTime>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cassert>

#include "core/play/tick.h"
#include "core/rules/start.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/session.h"

namespace quorvex {
namespace {

// How many ports after the asked one a game with a window tries when that
// one is taken.
constexpr int32_t NextPortsTried = 20;

}  // namespace

Session::Session(Game& g, SessionView& v, const SessionOptions& o)
    : view(v), options(o), game(g), timer1_(o.gameTimer != nullptr ? o.gameTimer : &ownTimer1_) {
  // The core's timer and connection calls reach the view, which hands them
  // to us: without that the game timer would never run.
  assert(game.host == &view && view.session_ == nullptr);
  view.session_ = this;
  Init();
}

void Session::Init() {
  game.IsHost = true;  // as at program start: the first lobby showing drops it
  game.MatchTicks = options.matchTicks;
  game.ServerMode = options.matchTicks >= 0;
  game.IdleMatchTicks = options.idleMatchTicks;
  game.machine.Speed = options.speed;
  game.MapIndex = 0;
  form.speedText = std::to_string(options.speed);
  timer1_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer1_, &QTimer::timeout, &anchor_, [this] { RunGuarded([&] { Timer1Timer(true); }); });
  QObject::connect(&waitTimer_, &QTimer::timeout, &anchor_, [this] { RunGuarded([&] { WaitTimerTimer(); }); });
  waitTimer_.setInterval(40);
  StartWaitTimer();
}

Session::~Session() {
  StopRecording();
  // The connections close with the server, each in the event log.
  StopServer();
  // The view answers the core's calls itself from now on.
  view.session_ = nullptr;
  // No signal of a socket or timer reaches the half-destroyed session.
  QObject::disconnect(timer1_, nullptr, &anchor_, nullptr);
  QObject::disconnect(&waitTimer_, nullptr, &anchor_, nullptr);
  QObject::disconnect(&acceptPause_, nullptr, &anchor_, nullptr);
  for (QObject* child : anchor_.children()) QObject::disconnect(child, nullptr, &anchor_, nullptr);
}

void Session::RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // What the window toolkit's general handler does: the message in a box,
    // the interrupted action abandoned.
    view.ShowError(ErrorCaption(), e.what());
  }
}

// --- The core's calls that are the session's ---
//
// The view is the game's host; these are the calls it does not answer
// itself. A view that serves no session answers them on its own.

void SessionView::StartGameTimer() {
  if (session_ != nullptr) {
    session_->StartGameTimer();
  } else {
    RunOwnGameTimer(true);
  }
}

void SessionView::StopGameTimer() {
  if (session_ != nullptr) {
    session_->StopGameTimer();
  } else {
    RunOwnGameTimer(false);
  }
}

void SessionView::CloseClientConnection() {
  if (session_ != nullptr) session_->CloseClientConnection();
}

std::string SessionView::InputBox(const std::string& caption, const std::string& prompt,
                                  const std::string& defaultText) {
  return session_ != nullptr ? session_->InputBox(caption, prompt, defaultText)
                             : AskLine(caption, prompt, defaultText);
}

void SessionView::ShowInfo(const std::string& caption, const std::string& text) {
  if (session_ != nullptr) {
    session_->ShowInfo(caption, text);
  } else {
    ShowInfoBox(caption, text);
  }
}

std::string Session::InputBox(const std::string& caption, const std::string& prompt,
                              const std::string& defaultText) {
  std::string answer = view.AskLine(caption, prompt, defaultText);
  if (recorder_ != nullptr) recorder_->Answer(answer);
  return answer;
}

void Session::StartGameTimer() {
  timerEnabled_ = true;
  timer1_->setInterval(std::max(1, game.machine.Speed));
  if (!options.manualTimers) timer1_->start();
}

void Session::StopGameTimer() {
  timerEnabled_ = false;
  timer1_->stop();
  // Without ticks the players' connections are read as their bytes arrive.
  ReadAsBytesArrive();
  if (waitEnabled_ && !options.manualTimers && !waitTimer_.isActive()) waitTimer_.start();
}

void Session::CloseClientConnection() {
  const bool quiet = QuietDisconnect;
  QuietDisconnect = true;
  Client1Disconnect();
  QuietDisconnect = quiet;
}

void Session::StartWaitTimer() {
  waitEnabled_ = true;
  if (!options.manualTimers) waitTimer_.start();
}

void Session::StopWaitTimer() {
  waitEnabled_ = false;
  waitTimer_.stop();
}

// Destroys the players. The figures of the world that stays on show lose
// their link to them first.
void Session::ForgetPlayers() {
  for (TMazeMaps& map : game.Maps) {
    for (TMazeLevel& level : map.levels) {
      ForEachInChain(game.objects, level.objects, [](TMazeObject& o) { o.player = nullptr; });
    }
  }
  game.Players.clear();
  game.LocalPlayer = nullptr;
}

// --- Campaign and mode ---

void Session::OpenCampaign(const std::string& path) {
  StopRecording();  // another campaign, another recording
  game.SlotSockets.fill(-1);
  StopGameTimer();
  game.GameRunning = false;
  form.mode = LobbyMode::None;
  game.CampaignPath = path;
  LoadCampaign(game);
  game.MapIndex = 0;
  if (game.ServerMode) {
    game.IsHost = false;
    SetMode(LobbyMode::Host);
  } else {
    SetMode(LobbyMode::None);  // the lobby's first showing
    view.ShowLobby();
  }
}

void Session::SetMode(LobbyMode mode) {
  form.mode = mode;
  game.GameRunning = false;
  const bool host = mode == LobbyMode::Host;
  if (host == game.IsHost) {
    view.LobbyChanged();
    return;
  }
  game.IsHost = host;
  ForgetPlayers();
  QuietDisconnect = true;
  struct Unquiet {
    bool& flag;
    ~Unquiet() { flag = false; }
  } unquiet{QuietDisconnect};
  StopServer();
  Client1Disconnect();
  StopClient();
  std::string notice;
  if (host) {
    try {
      // A dedicated server keeps to the port its operator gave; a game with
      // a window goes on at another one when that port is taken.
      if (game.ServerMode) {
        StartServer();
      } else {
        notice = StartLobbyServer();
      }
    } catch (const GameError&) {
      // Not a host after all: both mode buttons clear, "Начать игру" is off,
      // and choosing host mode again tries again.
      form.mode = LobbyMode::None;
      game.IsHost = false;
      view.LobbyChanged();
      throw;
    }
    if (game.ServerMode) {
      DoStartClick();
    } else {
      Connect("127.0.0.1", ServerPort());
    }
  }
  view.LobbyChanged();
  if (!notice.empty()) {
    static const std::string caption = Cp1251FromUtf8("Порт сервера");
    view.ShowInfoBox(caption, notice);
  }
}

QHostAddress Session::ServerAddress() const { return ServerListening() ? server_->serverAddress() : QHostAddress(); }

// The host's server of a game with a window: on the port of the command line
// (4000 by default) or, when another program holds that one, on the next
// free port after it. Returns what the player must know then (Windows-1251),
// empty when the port was free. Throws GameError, with what to do, when no
// port of the range can be opened.
std::string Session::StartLobbyServer() {
  if (ServerListening()) return {};
  const auto asked = static_cast<uint16_t>(std::clamp(options.port, 0, 65535));
  if (Listen(QHostAddress::Any, asked)) return {};
  const int32_t last = asked == 0 ? 0 : std::min<int32_t>(asked + NextPortsTried, 65535);
  for (int32_t port = asked + 1; port <= last; ++port) {
    if (!Listen(QHostAddress::Any, static_cast<uint16_t>(port))) continue;
    const std::string taken = std::to_string(asked);
    const std::string open = std::to_string(port);
    return Cp1251FromUtf8("Порт " + taken + " занят другой программой, поэтому сервер открыт на порту " + open +
                          ".\n\nОдиночной игре это не мешает. Игроки по сети указывают адрес этого компьютера "
                          "с этим портом: адрес:" + open +
                          ".\n\nДругой порт задается четвертым параметром командной строки.");
  }
  Fail("Не удается открыть порт сервера: ",
       std::to_string(asked) + Cp1251FromUtf8(
           (last > asked ? " (ни его, ни " + std::to_string(last - asked) + " следующих за ним)" : std::string()) +
           ".\n\nЗакройте программу, которая занимает порт, или задайте другой порт "
           "четвертым параметром командной строки, затем снова выберите «Сервер/одиночная игра»."));
}

// A game that begins with the own client alone is a single-player game:
// nobody else can take part, so nobody else may reach its server. The server
// listens on the loopback address from now on (the own client's connection
// stays as it is), on the same port, or on any free one when that is taken
// meanwhile; should neither open, it goes back to every address.
void Session::ListenLocally() {
  if (!ServerListening() || ServerAddress() == QHostAddress(QHostAddress::LocalHost)) return;
  const uint16_t port = ServerPort();
  StopListening();
  if (Listen(QHostAddress::LocalHost, port) || Listen(QHostAddress::LocalHost, 0)) return;
  if (!Listen(QHostAddress::Any, port)) Fail("Не удается открыть порт сервера: ", std::to_string(port));
}

void Session::StartFromLobby() {
  if (game.IsHost && !game.ServerMode && ConnectionCount() == 1 && roster.slot_count <= 1 && ClientOpen()) {
    ListenLocally();
  }
  DoStartClick();
}

// --- The roster on the host ---

bool Session::SideFits(int32_t side) const {
  static const std::vector<TStartPoint> none;
  return quorvex::SideFits(roster, game.Maps.empty() ? none : game.Maps[0].starts, side);
}

void Session::BroadcastState(bool start) {
  if (!game.IsHost || !ServerListening()) return;
  LobbyState& s = roster;
  if (!game.ServerMode) {
    s.countdown = -1;
  } else if (start) {
    s.countdown = game.MatchTicks;
  } else {
    const int64_t limit = ConnectedPlayer() ? game.MatchTicks : game.IdleMatchTicks;
    s.countdown = static_cast<int32_t>(limit - game.TickCount);
  }
  for (int32_t i = MaxSlots - 1; i >= 0; --i) {
    if (game.SlotSockets[i] >= 0 || computers_[i]) {
      s.slot_count = static_cast<uint8_t>(i + 1);
      break;
    }
  }
  s.flags = (form.friendlyFire ? StateFriendlyFire : 0) | (form.noChanges ? StateNoChanges : 0) |
            (start ? StateStart : 0);
  s.campaign_digest = game.CampaignDigest;
  s.exe_digest = game.ExeDigest;
  s.script_digest = game.ScriptDigest;
  s.map_name = game.Maps.empty() ? std::string() : game.Maps[0].name.substr(0, MapNameCapacity);
  s.seed = game.rng.seed;
  s.speed = SpeedOfBox(form.speedText);
  for (int32_t i = 0; i < std::min<int32_t>(s.slot_count, MaxSlots); ++i) {
    if (game.SlotSockets[i] < 0 || InRunningGame(i)) continue;
    if (start && s.sides[i] == 0) continue;
    s.your_slot = static_cast<uint8_t>(i);
    SendToPeer(game.SlotSockets[i], EncodeState(s));
  }
  s.your_slot = 0;
  // The start goes out once; the tick messages take their flags from here.
  s.flags &= ~StateStart;
}

void Session::DoStartClick() {
  if (!game.IsHost) return;
  if (!SideFits(-1)) {
    static const std::string tooMany = Cp1251FromUtf8(
        "Количество игроков превышает количество стартовых позиций для какой-то из сторон.");
    view.ShowError(ErrorCaption(), tooMany);
  }
  if (game.ServerMode) game.GameRunning = false;
  FillComputers();
  BroadcastState(true);
  if (!game.ServerMode) return;
  game.GameRunning = true;
  view.CloseLobby();
  tickLength_ = TickLength(roster.slot_count);
  if (events != nullptr) {
    int32_t players = 0;
    for (int32_t i = 0; i < MaxSlots; ++i) players += game.SlotSockets[i] >= 0 && roster.sides[i] > 0 ? 1 : 0;
    Event("start", {{"map", Utf8FromCp1251(roster.map_name)}, {"players", players}});
  }
  N2Click(false);
}

void Session::EditNameChange() {
  if (ClientOpen()) SendHello();
}

void Session::OptionsChanged() { BroadcastState(false); }

void Session::SetSlotCharacter(int32_t slot, int32_t character) {
  if (slot < 0 || slot >= MaxSlots) return;
  if (game.IsHost && game.SlotSockets[slot] >= 0) {
    roster.chars[slot] = static_cast<uint16_t>(character);
    BroadcastState(false);
  }
  view.LobbyChanged();
}

void Session::SetSlotSide(int32_t slot, int32_t side) {
  if (!game.IsHost || slot < 0 || slot >= MaxSlots || side < 1 || side > SideCount) return;
  roster.sides[slot] = static_cast<uint8_t>(side);
  BroadcastState(false);
}

void Session::RenameSlot(int32_t slot) {
  if (!game.IsHost || slot < 0 || slot >= MaxSlots) return;
  static const std::string caption = Cp1251FromUtf8("Переименовать");
  static const std::string prompt = Cp1251FromUtf8("Введите новое имя для игрока:");
  roster.names[slot] = view.AskLine(caption, prompt, roster.names[slot]).substr(0, NameCapacity);
  BroadcastState(false);
}

void Session::DeleteSlot(int32_t slot) {
  if (!game.IsHost || slot < 0 || slot >= MaxSlots) return;
  if (RemoveComputer(slot)) return;
  if (game.SlotSockets[slot] >= 0) ClosePeer(game.SlotSockets[slot], "removed from the roster");
}

// --- The roster on every machine ---

void Session::ApplyState() {
  LobbyState& s = received;
  form.friendlyFire = (s.flags & StateFriendlyFire) != 0;
  form.noChanges = (s.flags & StateNoChanges) != 0;
  tickLength_ = TickLength(s.slot_count);
  const int32_t last = LastCharacter(*game.catalogue);
  for (int32_t i = 0; i < MaxSlots; ++i) {
    if (s.chars[i] > last) s.chars[i] = 0;
    if (i >= s.slot_count) {
      s.names[i] = EmptySlotName();
      s.sides[i] = 0;
      s.chars[i] = 0;
    }
  }
  game.rng.seed = s.seed;
  // The own side is what the host says it is (its slot menu may have moved
  // us, or no start point was left for the side we asked): the side list
  // shows it, and the next hello asks for it instead of undoing the move.
  if (const int32_t own = OwnSlotOf(s); own >= 0) form.side = s.sides[own];

  StopWaitTimer();
  if (s.speed < MinSpeed) s.speed = static_cast<uint16_t>(std::clamp(game.machine.Speed, 0, 0xFFFF));
  game.machine.Speed = s.speed;
  game.machine.Countdown = s.countdown;
  timer1_->setInterval(std::max(1, game.machine.Speed));
  waitTimer_.setInterval(std::max(1, game.machine.Speed));
  StartWaitTimer();
  const std::string speedText = std::to_string(s.speed);
  const bool speedChanged = speedText != form.speedText;
  form.speedText = speedText;
  view.LobbyChanged();
  // The speed box's change event says hello again, as any change of the own
  // details does.
  if (speedChanged) EditNameChange();

  if ((s.flags & StateStart) == 0) return;
  s.flags &= ~StateStart;
  game.GameRunning = true;
  view.CloseLobby();
  N2Click(false);
}

void Session::WaitTimerTimer() {
  if (game.GameRunning) {
    // Nothing to show while the game runs. A dedicated server's game runs
    // nearly all the time, so its timer rests until the game stops
    // (StopGameTimer): a wake-up a tick less.
    if (game.ServerMode) waitTimer_.stop();
    return;
  }
  LobbyState& s = game.ServerMode ? roster : received;
  std::string caption = LobbyCaption(s.map_name);
  if (!game.IsHost && s.countdown > 0) {
    s.countdown -= 1;
    caption += TimeLeftText(s.countdown, s.speed);
    const int32_t every = HelloEvery(s.speed);
    if (every > 0 && s.countdown % every == 200) EditNameChange();
  }
  view.SetLobbyCaption(caption);
}

}  // namespace quorvex
