// One running instance of the game on the network: the lobby's roster and
// form, the host's server with its client connections, the client
// connection (the host's own one included), the lockstep and the game tick's
// driver, over a game that its creator owns (GameWindows in the window
// program, the dedicated server's main, a bot, a test). Everything runs on
// the thread of the Qt event loop that delivers the socket and timer events:
// no threads, no locks.
//
// Who holds what: the creator makes the view, then the game with the view as
// its host (for good: the core's calls go to the view), then the session
// over both. The view hands the core's timer, connection, line-of-text and
// map-description calls to the session it serves (session_view.h).
//
// From a key press to a painted frame, on a client (the host's own client is
// one too, over loopback):
//   0. The window's key handler (TMain::FormKeyDown) feeds the key reader
//      (ReadKeys, core/game/controls.h), which sets the local player's input
//      word. On its next timer event the client's Timer1Timer(true) polls the
//      keys (view.PollKeys) and sends the word to the host (SendInput).
//   1. The host's game timer runs Timer1Timer(true) (tick_driver.cpp): it reads
//      the players' input words (ReadPlayersAtTick, host.cpp), builds the tick
//      message and sends it to every player (SendTick).
//   2. The client's socket has bytes: Client1Read (client.cpp) reads one whole
//      tick message (ReadClientMessage) and calls Timer1Timer(false), which
//      steps the world: StepWorld -> WorldStep (core/play/tick.cpp).
//   3. The step ends with game.host->Repaint(). The game's host is the view:
//      in the window program WindowView::Repaint (ui/window_view.cpp) writes
//      the status panel, lets the sounds listen and repaints the game view.
//   4. GameView::paintEvent (ui/game_view.cpp) runs the view's paint hook,
//      WindowView::PaintLevel, which draws the shown level into the
//      off-screen picture (PaintLevelView, core/render); the paint copies
//      that picture into the window.
//
// A window (or a test) drives a session like this:
//   OpenCampaign(path)       "Открыть кампанию..." and the first show; a
//                            dedicated server then hosts and starts at once
//   SetMode(mode)            the lobby's mode buttons (RadioButton1Click)
//   form.* then EditNameChange / OptionsChanged
//                            the own details and the host's option boxes
//   DoConnectClick()         "Подключиться"; SpeedButton1Click the official
//                            server's button (lookup.h: the endpoint setting)
//   DoStartClick()           "Начать игру"
//   SetSlotSide / RenameSlot / DeleteSlot / SetSlotCharacter
//                            the host's slot menu and roster lists
//   N2Click(true)            "Начать заново"
//   Timer1Timer(true)        the game timer (the session's own QTimer calls it)
//   WaitTimerTimer()         the lobby timer (likewise)
// and reads `game`, `form` and `received` to show them.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/computer/computer_player.h"
#include "core/game/game.h"
#include "core/replay/recorder.h"
#include "net/ban_list.h"
#include "net/event_log.h"
#include "net/lobby.h"
#include "net/session_view.h"
#include "net/wire.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace quorvex {

// The most a connection of the server may have waiting to be sent. An honest
// peer reads what it is sent: a roster state is 417 bytes and a tick at most
// 40, so even a player who lags by minutes has a few kilobytes waiting. A
// peer that stops reading while others make the host broadcast (a flood of
// hellos) would otherwise grow the server's memory without end; the server
// closes such a connection as it does on a socket error.
inline constexpr size_t MaxQueuedBytes = 256 * 1024;
// How long the server waits for the hello of a new connection before it
// closes it: connections that never say who they are must not pile up.
inline constexpr int32_t DefaultHelloTimeoutMs = 10000;
// How long the server stops accepting after an accept has failed (no file
// descriptor left, say): the waiting connection stays in the queue, and
// trying again at once would only spin.
inline constexpr int32_t AcceptPauseMs = 250;
// The most connections one address may hold by default: a few players
// behind one router, not a whole roster taken by one machine.
inline constexpr int32_t DefaultConnectionsPerAddress = 4;

// What one peer may take of a server: connections per address and how long
// a player may stay in the game without playing.
struct PeerLimits {
  // The most connections one address holds at once, slotted or not; 0 for
  // no limit. Connections from the server's own machine (loopback) are not
  // counted unless loopbackCounts is set: bots and tests on one machine fill
  // a whole roster.
  int32_t perAddress = DefaultConnectionsPerAddress;
  bool loopbackCounts = false;
  // A dedicated server disconnects a player of the running game who has
  // sent no input word for this many seconds ("idle"); 0 never.
  int32_t idleKickSeconds = 0;
};

// The command line's part in a session.
struct SessionOptions {
  int32_t port = DefaultServerPort;  // parameter 4: the server's port (0 = any free one)
  int32_t matchTicks = -1;           // parameter 2: >= 0 makes a dedicated server
  int32_t idleMatchTicks = 10;       // parameter 3
  int32_t speed = 70;                // game timer interval: setup.dat or parameter 5
  // A new connection that has not taken a slot by its hello this long after
  // it was accepted is closed.
  int32_t helloTimeoutMs = DefaultHelloTimeoutMs;
  // The tests drive Timer1Timer and WaitTimerTimer themselves; the session's
  // timers then only record whether they would run.
  bool manualTimers = false;
  // The game timer: the main window's Timer1 when there is a window (not
  // owned; it must outlive the session); nullptr for one of the session's own.
  QTimer* gameTimer = nullptr;
  // Whether the games are recorded into replay files (bots that only test a
  // server keep nothing).
  bool record = true;
  PeerLimits limits;
};

// One connection of the server, as the operator's console shows it.
struct ConnectionInfo {
  int32_t id = 0;
  int32_t slot = -1;          // -1 while it has not taken a slot
  std::string address;        // the peer's address, IPv4 peers as a.b.c.d
  int64_t connectedAtMs = 0;  // when the server accepted it, ms since the epoch (UTC)
};

enum class LobbyMode { None, Host, Client };  // both mode buttons cleared, or one set

// The lobby window's own boxes, as the user left them. Texts Windows-1251.
struct LobbyForm {
  LobbyMode mode = LobbyMode::None;
  std::string address;                  // EditIP: host, optionally ":port"
  std::string name = "PlayerName";      // EditName, at most 16 characters
  std::string password;                 // EditPassword, at most 64 characters
  int32_t character = 0;                // ComboBoxEx0: item index
  int32_t side = 1;                     // SideList: item index, -1 = no selection
  bool friendlyFire = false;            // CheckBox1 "Огонь по своим"
  bool noChanges = false;               // CheckBox2 "Запретить изменения"
  std::string speedText = "70";         // EditSpeed
};

class Session {
 public:
  // game and view outlive the session; the game's host is the view, which
  // the session serves from now until its end (one session per view).
  Session(Game& game, SessionView& view, const SessionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- Campaign and lobby (lobby_session.cpp) ---

  // Opens a campaign: forgets the lobby's connections, stops the game,
  // clears both mode buttons, loads the file. A dedicated server then enters
  // host mode, which starts the server and the game; any other instance
  // shows the lobby. Throws GameError from the loader (the lobby's
  // connections are forgotten by then, and the old campaign is gone).
  void OpenCampaign(const std::string& path);
  // The mode buttons: host mode starts the server and connects the own
  // client (a dedicated server starts the game instead); client mode waits
  // for DoConnectClick. Throws GameError when the server cannot listen.
  void SetMode(LobbyMode mode);
  // "Начать игру" (host only): the roster with the start flag to every
  // client with a side; a dedicated server starts its own game at once. A
  // restart starts through here too.
  void DoStartClick();
  // The lobby window's "Начать игру": when the own client is the server's
  // only connection, nobody else takes part in this game (a single-player
  // game), and from then on the server listens on the loopback address only;
  // then DoStartClick.
  void StartFromLobby();
  // The own name, character, side or speed box changed: say hello again.
  void EditNameChange();
  // One of the host's option boxes changed.
  void OptionsChanged();
  // A roster list changed to `character` for `slot` (on a client the list
  // goes back to the roster's value).
  void SetSlotCharacter(int32_t slot, int32_t character);
  // The slot menu (host only): side 1..8, "Переименовать", "Удалить".
  void SetSlotSide(int32_t slot, int32_t side);
  void RenameSlot(int32_t slot);
  void DeleteSlot(int32_t slot);
  // The lobby's timer: caption and, on a client, the countdown.
  void WaitTimerTimer();
  // Sends the roster to the clients in the lobby (host only).
  void BroadcastState(bool start);
  // The capacity rule over the host's roster and the first map.
  bool SideFits(int32_t side) const;

  // --- Client side (client.cpp) ---

  // The official server's button (lookup.cpp): asks the lookup endpoint for
  // the campaign's server address, puts it into the address box and
  // connects; without an answer it shows the address it asked.
  void SpeedButton1Click(const std::string& endpoint);
  // "Подключиться": (re)opens the client connection to the address box.
  void DoConnectClick();
  // Opens the client connection to host:port.
  void Connect(const std::string& host, uint16_t port);
  bool ClientOpen() const;
  void SendHello();
  void SendInput(uint16_t word);

  // --- Host side (host.cpp) ---

  // The port the server listens on, 0 when it does not.
  uint16_t ServerPort() const;
  bool ServerListening() const;
  // The address the server listens on (any, or the loopback address of a
  // single-player game); null when it does not listen.
  QHostAddress ServerAddress() const;
  // The number of connections the server holds (slotted or not).
  size_t ConnectionCount() const { return peers_.size(); }
  // The bytes written to the server's connections (closing ones included)
  // that have not yet gone out to the network.
  size_t QueuedBytes() const;
  // The server's connections in the order they were accepted.
  std::vector<ConnectionInfo> Connections() const;
  // Closes the connection of `slot` as on a socket error; `why` goes to the
  // event log. False when the slot has no connection.
  bool Disconnect(int32_t slot, const std::string& why);
  // Closes every connection the ban list refuses now (after a ban); returns
  // how many.
  int32_t DropBanned(const std::string& why);
  // The bytes the server has taken from its connections and not yet handled
  // (its own buffers, not the system's).
  size_t PendingBytes() const;

  // --- Computer players on the host (computer_slots.cpp) ---

  // Puts a computer player of side 1..8 into `slot` when that slot is free,
  // else into the first free slot of the roster ("Компьютер N"); it plays
  // from the next game start on. Its slot, or -1 when no slot is free or the
  // side has no start point left.
  int32_t AddComputer(int32_t side, ComputerSkill skill, int32_t slot = -1);
  // The side a computer player added from the host's slot menu gets: the
  // first side with a start point left other than the host's own, else the
  // host's own; 0 when none fits.
  int32_t SideForNewComputer() const;
  // Takes the computer player out of a slot; false when it has none.
  bool RemoveComputer(int32_t slot);
  // The computer player of a slot, nullptr for none.
  const ComputerPlayer* ComputerAt(int32_t slot) const;
  // Computer players fill the roster up to `count` slots while fewer people
  // play (a person who joins takes the place of one); 0: none.
  void SetComputerFill(int32_t count);

  // --- The tick (tick_driver.cpp) ---

  // The game timer's handler. fromTimer true on a timer event: the host
  // checks the match limit, reads its keys, builds and sends the tick (a
  // dedicated server steps right away); a client reads its keys and sends
  // its input. fromTimer false when a tick message has arrived: the world
  // steps with LastTick.
  void Timer1Timer(bool fromTimer);
  // "Начать заново" (withSender true: the menu or the match limit) restarts
  // a running game through the lobby; withSender false begins the game the
  // lobby has set up: reloads the campaign and starts it.
  void N2Click(bool withSender);
  bool GameTimerRunning() const { return timerEnabled_; }
  // The pause of a single player or of an ordinary host: the host builds no
  // tick and sends none, so every machine of the game waits, as while its
  // settings window is open. Only a running game on a host with a window
  // pauses (a client cannot; a dedicated server's match goes on). A game
  // start ends the pause.
  bool CanPause() const { return game.IsHost && !game.ServerMode && game.GameRunning; }
  // Returns whether the game is paused now.
  bool SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // "Начать карту заново": a single player's game (this host and its own
  // client, nobody else) starts again on the map it plays, with new players,
  // as a game starts on any map; the maps before it are not played again.
  // False when this is no single player's running game.
  bool CanRestartMap() const;
  bool RestartMap();
  // True from a restart's tick until its start has gone out: another
  // restart asked for meanwhile is not run.
  bool Restarting() const { return restarting_; }
  bool WaitTimerRunning() const { return waitEnabled_; }
  size_t TickMessageLength() const { return tickLength_; }

  // --- The recording (tick_driver.cpp) ---

  // The replay file this session records into since its first game start,
  // empty before it (or when none could be created).
  std::string RecordingPath() const;
  // Ends the recording: the next game start begins a new file.
  void StopRecording();

  // --- The core's calls that are the session's (the view hands them on) ---

  // The game timer: its interval is the game's speed.
  void StartGameTimer();
  void StopGameTimer();
  // The game closes the client connection itself (a campaign finished
  // alone): no message about a broken connection.
  void CloseClientConnection();
  // A script's line of text: the window's answer, kept in the recording.
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText);
  // The map's description box, shown once no world step runs (tick_driver.cpp).
  void ShowInfo(const std::string& caption, const std::string& text);

  SessionView& view;
  const SessionOptions options;
  Game& game;
  LobbyForm form;
  // The roster: `roster` is the host's own copy, which it edits and sends;
  // `received` is the last state this machine's client received (every
  // machine shows and starts its game from it).
  LobbyState roster;
  LobbyState received;
  // True while the lobby itself closes connections: a broken connection
  // then shows no message.
  bool QuietDisconnect = false;
  // The dedicated server's event log and ban list; nullptr when there are
  // none (a game with a window, the tests that do not look). Not owned.
  EventLog* events = nullptr;
  const BanList* bans = nullptr;
  // Why the next restart happens, for the event log ("match over" when the
  // match limit restarts the game).
  std::string restartReason = "menu";
  // The limits on every peer: options.limits at first; a dedicated server's
  // switches set them before anybody connects.
  PeerLimits limits = options.limits;

 private:
  struct Peer {
    QTcpSocket* socket = nullptr;
    bool helloRest = false;  // an in-game connection sent the hello marker
    bool overflowed = false; // it has too much waiting to be sent: closing
    std::string address;
    int64_t connectedAtMs = 0;
    // Read by the tick (ReadPlayersAtTick) instead of as its bytes arrive.
    bool readAtTick = false;
    // Bytes the tick read that do not yet make a whole message; they came
    // before anything the socket itself holds. pendingAt: where the next
    // message begins in it.
    std::string pending;
    size_t pendingAt = 0;
    // Its disconnection is not logged (an address guessing passwords is
    // logged once, not per try).
    bool quiet = false;
    // A read turn is due for what the last one left over its budget.
    bool readLater = false;
    // The hellos of a connection that holds a slot: how many in the second
    // since helloWindowMs, and the latest one past the allowance, which the
    // roster takes when the second is over.
    int64_t helloWindowMs = 0;
    int32_t hellosInWindow = 0;
    std::optional<Hello> laterHello;
  };
  // Wrong passwords from one address.
  struct Guesses {
    int32_t wrong = 0;         // wrong passwords since firstMs
    int64_t firstMs = 0;       // when the first of them came (NowMs)
    int64_t heldUntilMs = 0;   // hellos from the address are refused until then
    bool reported = false;     // the event log has named the address
  };

  // lobby_session.cpp
  void Init();
  void ApplyState();
  void StartWaitTimer();
  void StopWaitTimer();
  void ForgetPlayers();
  std::string StartLobbyServer();
  void ListenLocally();

  // client.cpp
  void Client1Connect();
  void Client1Read();
  void Client1Error();
  void Client1Disconnect();
  bool CheckDigests();
  void StopClient();
  bool ReadClientMessage();

  // host.cpp
  void StartServer();
  void StopServer();
  // Opens the listening socket on address:port (port 0: any free one) and
  // accepts through it; false when it cannot. StopListening closes it and
  // keeps the connections.
  bool Listen(const QHostAddress& address, uint16_t port);
  void StopListening();
  void Server1Accept(QTcpSocket* socket);
  void Server1ClientRead(int32_t id);
  void Server1ClientDisconnect(int32_t id);
  // discardQueued: drop what is still waiting to be sent (the peer does not
  // read it) instead of letting it go out first. why: for the event log.
  void ClosePeer(int32_t id, const char* why, bool discardQueued = false);
  void ClosePeer(int32_t id, const std::string& why, bool discardQueued = false);
  void Event(std::string_view event, std::initializer_list<EventField> fields = {});
  void PeerError(int32_t id);
  void AcceptPending();
  void PauseAccepting();
  size_t ReadPeerMessage(int32_t id);
  void ApplyHello(int32_t id, int32_t slot, const Hello& hello, bool first);
  bool HelloNow(int32_t id, const Hello& hello);
  bool CountWrongPassword(const std::string& address);
  bool HeldBack(const std::string& address) const;
  // Whether socket is the server's end of this machine's own client.
  bool OwnClientsConnection(const QTcpSocket& socket) const;
  bool Watched(const std::string& address) const;
  bool TooManyFrom(const QHostAddress& address) const;
  void KickIdlePlayers();
  int64_t NowMs() const;
  void ReadPlayersAtTick();
  void ReadAtTick(Peer& peer, bool atTick);
  void ReadAsBytesArrive();
  void HostHello(int32_t id, const Hello& hello);
  void HostInput(int32_t slot, uint16_t word);
  void SendToPeer(int32_t id, const Bytes& bytes);
  int32_t SlotOf(int32_t id) const;
  bool InRunningGame(int32_t slot) const;
  bool ConnectedPlayer() const;

  // tick_driver.cpp
  void BeginGame(const GameSetup& setup);
  void SendTick(const TickMessage& tick);
  void WaitProcessingEvents(int milliseconds);
  void RunGuarded(const std::function<void()>& handler);
  void StepWorld(const TickMessage& tick);

  QObject anchor_;  // owns the sockets and timers, and ends their signals
  QTimer ownTimer1_;
  QTimer* timer1_;  // options.gameTimer or ownTimer1_
  QTimer waitTimer_;
  bool timerEnabled_ = false;
  bool waitEnabled_ = false;
  QTcpServer* server_ = nullptr;
  // Watches the listening socket in place of the server's own accepting,
  // which retries a failing accept without end.
  QSocketNotifier* acceptNotifier_ = nullptr;
  QTimer acceptPause_;
  std::map<int32_t, Peer> peers_;  // by connection id, in order
  std::map<std::string, Guesses> guesses_;  // by address
  int32_t nextPeerId_ = 1;
  QPointer<QTcpSocket> client_;
  bool clientActive_ = false;  // opened and not yet handled as disconnected
  bool clientReading_ = false;
  // A burst of hellos from one read answers with one broadcast.
  bool batching_ = false;
  bool broadcastPending_ = false;
  bool restarting_ = false;
  bool paused_ = false;
  // Keeps the fill's computer players at the fill (SetComputerFill).
  void FillComputers();
  // Sets the computer players' input words for the tick being built.
  void DecideComputers();
  std::array<std::optional<ComputerPlayer>, MaxSlots> computers_;
  std::array<bool, MaxSlots> computerFilled_{};  // put there by the fill, not by the operator
  int32_t computerFill_ = 0;
  // The map the next game start of this machine begins on (RestartMap).
  int32_t startMap_ = 0;
  size_t tickLength_ = TickHeaderSize;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::string recordingPath_;
};

}  // namespace quorvex
