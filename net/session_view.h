// The one way out of a running game: the core's Host (dialogs, caption,
// game timer, client connection, repaint, message log, clocks) plus what a
// network session asks of the windows (the key reader, the pause, the
// lobby). The window program implements it once (WindowView,
// ui/window_view.h); HeadlessView (headless_view.h) implements it for the
// dedicated server, the bots and the tests.
//
// A view is the host of its game from the game's creation on: the core's
// calls reach it directly, and it answers those that are the window's (a
// box, the caption, a repaint). The calls that are the network session's —
// the game timer, the client connection, a script's line of text (recorded
// with the game) and the map's description box (held until the world step
// is over) — are answered here, once for every view, by handing them to the
// session the view serves; the session then asks the window for the box or
// the line through AskLine and ShowInfoBox. A view that serves no session
// (a window tested on its own) answers them itself.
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
class Session;

// What the key reader's poll gave: the direction it found (-1 none, 0..4)
// and the local player's input word it built.
struct KeyPoll {
  int32_t direction = -1;
  uint16_t word = 0xFFFF;
};

class SessionView : public Host {
 public:
  // --- The core's calls that are the session's (lobby_session.cpp) ---
  void StartGameTimer() final;
  void StopGameTimer() final;
  void CloseClientConnection() final;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) final;
  void ShowInfo(const std::string& caption, const std::string& text) final;

  // The session this view serves, nullptr for none. Session's constructor
  // and destructor set and clear it; one session per view.
  Session* ServedSession() const { return session_; }

  // --- What the window does ---
  // The rest of Host (ShowError, SetCaption, Repaint, LogChanged, the
  // clocks) comes from the core's interface unchanged. Texts Windows-1251;
  // network failures come as ShowError with the caption "Ошибка".

  // A modal line of text now; the default when nobody answers.
  virtual std::string AskLine(const std::string& caption, const std::string& prompt,
                              const std::string& defaultText) = 0;
  // A modal box with information now (the map description, a notice).
  virtual void ShowInfoBox(const std::string& caption, const std::string& text) = 0;
  // The game timer of a view without a session (run: start, else stop). A
  // session keeps its own timer; so does a view without one that has none.
  virtual void RunOwnGameTimer(bool /*run*/) {}

  // The key reader polled by the tick: timerEvent true on a timer event,
  // false from the world step of an ordinary host. Updates the local
  // player's input word and figure as the controls do; nullopt when it
  // stopped early (no local player, no game, a destroyed figure). The session
  // sends the word to the host.
  virtual std::optional<KeyPoll> PollKeys(Game& g, bool timerEvent) = 0;

  // The settings window or one of the view's own dialogs is open: the host's
  // timer sends no ticks.
  virtual bool SettingsOpen() = 0;

  // The lobby window: show it (after a campaign has been opened on an
  // instance that is not a dedicated server), redraw it from the session's
  // form and received roster, set its caption, close it (the game starts).
  virtual void ShowLobby() = 0;
  virtual void LobbyChanged() = 0;
  virtual void SetLobbyCaption(const std::string& text) = 0;
  virtual void CloseLobby() = 0;

 private:
  friend class Session;
  Session* session_ = nullptr;
};

}  // namespace quorvex
