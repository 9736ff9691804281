// What a network session sees of the windows: the main window's dialogs,
// caption, log view and game view, the key reader, the settings window (the
// host pauses while it or any of the game's dialogs is open) and the lobby
// window. It also draws the level into the game view whenever the view
// paints, and rewrites the status panel after each world step.
#pragma once

#include <QStringList>

#include <optional>
#include <string>

#include "core/render/level_view.h"
#include "net/session_view.h"

namespace quorvex {

class Session;
class TMain;
class TMPForm;
class TSetups;

// A single player's game has ended on this machine: the game runs on a host
// with one player, this machine's, whose figure is destroyed, and the world
// step has stopped the game timer, so no respawn will come. Only "Начать
// заново" goes on from here.
bool SinglePlayerGameOver(const Game& g, bool gameTimerRunning);

// What the game view shows over the level meanwhile.
QStringList GameOverNotice();

class WindowView : public SessionView {
 public:
  // window and settings outlive the view; the window's game exists.
  WindowView(TMain& window, TSetups& settings);
  ~WindowView() override;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // The session and its lobby window, made after the view; both outlive it.
  void Attach(Session& session, TMPForm& lobby);

  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowInfo(const std::string& caption, const std::string& text) override;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  void SetCaption(const std::string& text) override;
  // Step 16 and 19 of the world step on this machine: the status panel from
  // the local player, then the level.
  void Repaint() override;
  void LogChanged() override;
  TimeOfDay UtcTimeOfDay() override;
  LocalDateTime LocalNow() override;
  std::optional<KeyPoll> PollKeys(Game& g, bool timerEvent) override;
  // The settings window or one of the game's dialogs is open: the host
  // sends no ticks, so no step runs and no script starts meanwhile.
  bool SettingsOpen() override;
  void ShowLobby() override;
  void LobbyChanged() override;
  void SetLobbyCaption(const std::string& text) override;
  void CloseLobby() override;

 private:
  // The game view's paint: the level into the off-screen picture, the
  // scoreboard captions and LPrepare into the window.
  void PaintLevel();
  void ShowStatusPanel();

  TMain& window_;
  TSetups& settings_;
  Session* session_ = nullptr;
  TMPForm* lobby_ = nullptr;
  LevelView levelView_;
};

}  // namespace quorvex
