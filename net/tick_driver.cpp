// The game tick's driver: what a dedicated server, an ordinary host and a
// client do on a timer event and when a tick message arrives; the lockstep
// send; the start and the restart of a game.
//
//                      timer event                       tick message arrived
//   dedicated server   match limit, caption, build and   never (no client)
//                      send, then the world step
//   ordinary host      match limit, caption, keys,       caption, keys, the step
//                      build and send                    with LastTick
//   client             caption, keys and their input     caption, the step
//                                                        with LastTick
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <utility>

#include "core/play/tick.h"
#include "core/rules/start.h"
#include "core/script/entry_points.h"
#include "core/world/campaign.h"
#include "core/world/text.h"
#include "net/session.h"

namespace quorvex {
namespace {

// The pause of a restart, in which the host's own client takes the restart
// tick and leaves the game.
constexpr int RestartPauseMs = 30;
// How long the host waits at most for its own client to take the restart.
constexpr int RestartPatienceMs = 2000;
// How often a map's description box looks again whether the step is over.
constexpr int InfoRetryMs = 20;

}  // namespace

void Session::Timer1Timer(bool fromTimer) {
  // A script's dialog is open (its event loop delivers our timer): no tick
  // may run a script inside the running one.
  if (ScriptRunning(game)) return;
  // Between a restart's tick and its start nothing else may go out: the
  // clients read the next message as the start's roster.
  if (restarting_) return;
  const bool hostTick = game.IsHost && fromTimer;
  if (hostTick) {
    ReadPlayersAtTick();
    KickIdlePlayers();
  }

  if (hostTick && MatchOver(game)) {
    restartReason = "match over";
    N2Click(true);
    return;
  }

  view.SetCaption(TickCaption(game));

  if (fromTimer || game.IsHost) {
    const std::optional<KeyPoll> keys = view.PollKeys(game, fromTimer);
    // The input goes to the host on a timer event while a direction is held,
    // and every 100th tick whatever is held.
    if (keys && fromTimer && ClientOpen() &&
        ((keys->direction >= 0 && keys->direction <= InPlaceDirection) || game.TickCount % 100 == 0)) {
      SendInput(keys->word);
    }
  }

  TickMessage tick = game.LastTick;
  if (hostTick) {
    const bool held = view.SettingsOpen() || paused_;  // the game pauses on every machine
    if (!held) DecideComputers();  // a computer player thinks only while the world goes on
    tick = BuildTickMessage(game, roster.flags);
    if (held) return;
    if (game.GameRunning) SendTick(tick);
    if (game.ServerMode) game.LastTick = tick;
  }

  if (!game.ServerMode && fromTimer) return;
  if (events == nullptr) {
    StepWorld(tick);
    return;
  }
  // A map goal starts the next map within the step; after the last map the
  // campaign begins again from its first.
  const int32_t startsBefore = game.MapStarts;
  const int32_t mapBefore = game.CurrentMapIndex;
  StepWorld(tick);
  if (game.MapStarts == startsBefore) return;
  const int32_t last = static_cast<int32_t>(game.Maps.size()) - 1;
  if (mapBefore == last && game.CurrentMapIndex == 0) Event("campaign_finished");
  const TMazeMaps* map = CurrentMap(game);
  Event("map_change", {{"map_index", game.CurrentMapIndex},
                       {"map", map != nullptr ? Utf8FromCp1251(map->name) : std::string()}});
}

void Session::StepWorld(const TickMessage& tick) {
  if (recorder_ == nullptr) {
    WorldStep(game, tick);
    return;
  }
  recorder_->BeforeStep(game, tick);
  // A map that fails to start throws out of the step; the step is over then.
  struct Stepped {
    ReplayRecorder& recorder;
    const Game& game;
    ~Stepped() { recorder.AfterStep(game); }
  } stepped{*recorder_, game};
  WorldStep(game, tick);
}

// The tick to every player whose connection is still its slot's.
void Session::SendTick(const TickMessage& tick) {
  const Bytes bytes = EncodeTick(tick, tickLength_);
  for (int32_t i = 0; i < MaxSlots && i < static_cast<int32_t>(game.Players.size()); ++i) {
    const TPlayer* p = game.Players[i].get();
    if (p != nullptr && p->socket >= 0 && p->socket == game.SlotSockets[i]) SendToPeer(p->socket, bytes);
  }
}

void Session::WaitProcessingEvents(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents,
                                    static_cast<int>(std::max<qint64>(1, milliseconds - clock.elapsed())));
  }
}

void Session::N2Click(bool withSender) {
  if (!withSender) {
    const LobbyState& from = game.ServerMode ? roster : received;
    BeginGame(RosterSetup(from, *game.catalogue, game.SlotSockets, game.ServerMode ? -1 : OwnSlotOf(from)));
    return;
  }
  const std::string reason = restartReason;
  restartReason = "menu";
  // The pause below serves the event loop, which may bring another restart
  // (the operator's, as the match ends): the game restarts once.
  if (restarting_) return;
  if (!((game.IsHost && ClientOpen()) || game.ServerMode) || !game.GameRunning) return;
  restarting_ = true;
  struct Restarted {
    bool& flag;
    ~Restarted() { flag = false; }
  } restarted{restarting_};
  Event("restart", {{"reason", reason}, {"tick", game.TickCount}});
  game.LastTick.flags |= TickRestart;
  StopGameTimer();
  SendTick(game.LastTick);
  WaitProcessingEvents(RestartPauseMs);
  // The host's own client must have left the game before the start goes
  // out, or the start would skip it and every other player still in it.
  QElapsedTimer patience;
  patience.start();
  while (!game.ServerMode && game.GameRunning && ClientOpen() && patience.elapsed() < RestartPatienceMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  DoStartClick();
}

bool Session::SetPaused(bool paused) {
  paused_ = paused && CanPause();
  return paused_;
}

bool Session::CanRestartMap() const {
  return CanPause() && ClientOpen() && ConnectionCount() == 1 && game.Players.size() == 1 &&
         game.LocalPlayer != nullptr && game.CurrentMapIndex >= 0 &&
         game.CurrentMapIndex < static_cast<int32_t>(game.Maps.size());
}

// The restart goes the way every restart goes (the restart tick, then the
// start to the own client); only the start's map differs.
bool Session::RestartMap() {
  if (!CanRestartMap() || restarting_) return false;
  startMap_ = game.CurrentMapIndex;
  restartReason = "map";
  N2Click(true);
  return true;
}

void Session::BeginGame(const GameSetup& setup) {
  const int32_t map = std::exchange(startMap_, 0);
  paused_ = false;
  if (!QFileInfo::exists(QString::fromStdString(game.CampaignPath))) return;
  LoadCampaign(game);
  // The map a game begins on is the campaign's first but after "Начать
  // карту заново"; the campaign just read may have fewer maps than before.
  game.MapIndex = map < static_cast<int32_t>(game.Maps.size()) ? map : 0;
  if (recorder_ == nullptr && options.record) {
    const MachineKind machine = game.ServerMode ? MachineKind::Server
                                : game.IsHost   ? MachineKind::Host
                                                : MachineKind::Client;
    recorder_ = OpenRecording(game, machine);
    if (recorder_ != nullptr) recordingPath_ = recorder_->Path();
  }
  if (recorder_ == nullptr) {
    StartGame(game, setup, false);
    return;
  }
  recorder_->Start(game, setup, form.friendlyFire);
  struct Started {
    ReplayRecorder& recorder;
    const Game& game;
    ~Started() { recorder.Started(game); }
  } started{*recorder_, game};
  StartGame(game, setup, false);
}

// The map's description box (an ordinary host's, at every map start). A map
// starts inside a world step or a game's start, and a box runs an event loop
// of its own: what that loop serves would fall into the middle of the step
// on this machine alone. A window's paint, for one, draws the pauses of its
// animations from the game's generator, so the rest of the step (the start
// section's random numbers) would differ from every other machine's. The
// box therefore waits until no step runs; while it is up the host's timer is
// held, and every machine waits for the reader.
void Session::ShowInfo(const std::string& caption, const std::string& text) {
  // A step under way: the own client is handling a message, or a script's
  // dialog is open.
  const int wait = clientReading_ || ScriptRunning(game) ? InfoRetryMs : 0;
  QTimer::singleShot(wait, &anchor_, [this, caption, text] {
    RunGuarded([&] {
      if (clientReading_ || ScriptRunning(game)) {
        ShowInfo(caption, text);
        return;
      }
      const bool running = timerEnabled_;
      if (running) StopGameTimer();
      view.ShowInfoBox(caption, text);
      if (running && !timerEnabled_ && game.GameRunning) StartGameTimer();
    });
  });
}

std::string Session::RecordingPath() const { return recordingPath_; }

void Session::StopRecording() {
  if (recorder_ != nullptr) recorder_->Close(game);
  recorder_.reset();
}

}  // namespace quorvex
