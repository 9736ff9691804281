// The window program's one way out of its game: the host of the game (the
// core's calls) and the view of the network session, in one object.
//
// It answers the core on the main window: boxes and the input dialog, the
// caption, the message log view, the repaint of the game view (the status
// panel first, the sounds after) and the clocks; the game timer and the
// client connection go to the session it serves (session_view.h). For the
// session it reads the keys, says whether the game must pause, and drives
// the lobby window. Once attached to a session it also draws the level into
// the game view whenever the view paints.
//
// The dialogs are modal, and a modal dialog's own event loop keeps
// delivering timer and socket events while it is open. That is the one place
// where the game can be re-entered from inside itself: a box opened in the
// middle of a world step (a script's error, a script's line of text) would
// otherwise let the host's timer send the next tick, and the own client would
// step the world again before the first step is over. So while any of these
// dialogs is open ModalDialogOpen() holds and SettingsOpen() says so: the
// host sends no tick, and every machine waits for the reader. (The session
// adds its own guards for what runs inside a step: see Timer1Timer and
// Client1Read.)
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/game/host.h"
#include "core/render/level_view.h"
#include "net/session_view.h"

namespace quorvex {

class EndingScreen;
class TMain;
class TMPForm;
class TSetups;

// A single player's game has ended on this machine: the game runs on a host
// with one player, this machine's, whose figure is destroyed, and the world
// step has stopped the game timer, so no respawn will come. Only "Начать
// заново" goes on from here.
bool SinglePlayerGameOver(const Game& g, bool gameTimerRunning);

// What the game view shows over the level meanwhile: "Начать заново" and
// "Начать карту заново" with their keys.
QStringList GameOverNotice();

// What the game view shows over the level while this machine holds the
// game paused.
QStringList PauseNotice();

class WindowView : public SessionView {
 public:
  // window: the main window, which outlives the view. The view is made
  // before the game whose host it becomes (TMain::SetGame).
  explicit WindowView(TMain& window);
  ~WindowView() override;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // The windows of the session this view serves (ServedSession()), made
  // after the game: the lobby window and the settings window; both outlive
  // the view. From now on the level is drawn into the game view on every
  // paint.
  void Attach(TMPForm& lobby, TSetups& settings);

  // --- The core's calls ---
  // A box with the error icon and an OK button.
  void ShowError(const std::string& caption, const std::string& text) override;
  void SetCaption(const std::string& text) override;
  // The end of each world step on this machine among others: the status
  // panel from the local player, then the level, then the repaint listener.
  void Repaint() override;
  // Memo1 follows the game's message log.
  void LogChanged() override;
  TimeOfDay UtcTimeOfDay() override;
  LocalDateTime LocalNow() override;

  // --- What the session and the core's session calls need ---
  // A line of text; the default when the user cancels.
  std::string AskLine(const std::string& caption, const std::string& prompt,
                      const std::string& defaultText) override;
  // A box with the information icon and an OK button.
  void ShowInfoBox(const std::string& caption, const std::string& text) override;
  // Without a session the main window's Timer1 is the game timer.
  void RunOwnGameTimer(bool run) override;
  std::optional<KeyPoll> PollKeys(Game& g, bool timerEvent) override;
  // The settings window or one of this view's dialogs is open (see the file
  // comment): the host sends no ticks, so no step runs and no script starts
  // meanwhile.
  bool SettingsOpen() override;
  void ShowLobby() override;
  void LobbyChanged() override;
  void SetLobbyCaption(const std::string& text) override;
  void CloseLobby() override;

  // "Пауза" (P, Pause): a single player or a host holds the game, or lets
  // it go on; a client's press does nothing. The notice shows at once.
  void TogglePause();
  // "Начать карту заново" (M): a single player starts the map being played
  // again (Session::RestartMap); anyone else's press does nothing.
  void RestartMap();
  // The panel over the view at the end of a campaign played alone; made by
  // Attach. Its "Начать заново" opens the same campaign in the lobby again,
  // its "Открыть кампанию..." is the menu's.
  EndingScreen* endingScreen() const { return ending_; }

  // True while one of this view's dialogs is open.
  bool ModalDialogOpen() const { return openDialogs_ > 0; }
  // Runs after every repaint the core asks for (the end of each world step
  // among them): the sounds listen there.
  void SetRepaintListener(std::function<void()> listener) { repaintListener_ = std::move(listener); }

 private:
  // Counts the dialog as open while it lives.
  class DialogScope;

  void ShowBox(int icon, const std::string& caption, const std::string& text);
  // The game view's paint: the level into the off-screen picture, the
  // scoreboard captions and LPrepare into the window.
  void PaintLevel();
  void ShowStatusPanel();
  // Shows the ending panel while the campaign is finished, hides it else.
  void UpdateEnding();
  void RestartCampaign();

  TMain& window_;
  TSetups* settings_ = nullptr;
  TMPForm* lobby_ = nullptr;
  std::unique_ptr<LevelView> levelView_;  // made by Attach
  EndingScreen* ending_ = nullptr;         // made by Attach, the game view's child
  std::function<void()> repaintListener_;
  HeadlessHost clock_;  // reads the system clock, as every host does
  int openDialogs_ = 0;
  // The game's tick count after the last step that left one (the ending's
  // time played).
  int64_t ticksPlayed_ = 0;
};

}  // namespace quorvex
