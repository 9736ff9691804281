// What the network session needs of the windows: the main window's
// dialogs, caption and repaint, the key reader, whether the settings window
// is open, and the lobby window. The windows implement it with Qt Widgets;
// HeadlessView (headless_view.h) implements it for the dedicated server and
// the tests.
//
// The lobby window's controls are not reached through this interface: their
// values live in Session::form (LobbyForm), which the window shows and edits,
// calling the session's handlers after a change (see session.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/game/host.h"

namespace quorvex {

struct Game;

// What the key reader's poll gave: the direction it found (-1 none, 0..4)
// and the local player's input word it built.
struct KeyPoll {
  int32_t direction = -1;
  uint16_t word = 0xFFFF;
};

class SessionView {
 public:
  virtual ~SessionView() = default;

  // The main window's dialogs and caption (texts in Windows-1251). Network
  // failures come as ShowError with the caption "Ошибка".
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  virtual void ShowInfo(const std::string& caption, const std::string& text) = 0;
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& defaultText) = 0;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void Repaint() = 0;
  virtual void LogChanged() = 0;
  virtual TimeOfDay UtcTimeOfDay() = 0;
  virtual LocalDateTime LocalNow() = 0;

  // The key reader polled by the tick: timerEvent true on a timer event,
  // false from the world step of an ordinary host. Updates the local
  // player's input word and figure as the controls do; nullopt when it
  // stopped early (no local player, no game, a destroyed figure). The session
  // sends the word to the host.
  virtual std::optional<KeyPoll> PollKeys(Game& g, bool timerEvent) = 0;

  // The settings window is open: the host's timer sends no ticks.
  virtual bool SettingsOpen() = 0;

  // The lobby window: show it (after a campaign has been opened on an
  // instance that is not a dedicated server), redraw it from the session's
  // form and received roster, set its caption, close it (the game starts).
  virtual void ShowLobby() = 0;
  virtual void LobbyChanged() = 0;
  virtual void SetLobbyCaption(const std::string& text) = 0;
  virtual void CloseLobby() = 0;
};

}  // namespace quorvex
