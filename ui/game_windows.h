// One running window program: it owns the game and everything around it,
// made and wired in the order the game starts up: the main window (command
// line, folders), the window's view (the game's host), the game (catalogue),
// the settings window (setup.dat), the network session over the game and the
// main window's timer, and the lobby window. main() makes one; the
// end-to-end tests make one in their own process. It is never a dedicated
// server: main() runs net/dedicated_server.h for those parameters and opens
// no window.
#pragma once

#include <QStringList>

#include <memory>
#include <string>

#include "core/world/errors.h"

namespace quorvex {

struct Game;
class GameSounds;
class PadInput;
class PadReader;
class QtSoundSink;
class Session;
class TMain;
class TMPForm;
class TSetups;
class WindowView;

class GameWindows {
 public:
  // arguments: the program's (arguments[0] the program); exePath: the
  // executable, next to pic/, map/ and Log/; MATCH_TICKS (arguments[2]) is
  // below 0, as main() leaves it. Throws GameError when the main window
  // cannot be created (pictures, catalogue).
  GameWindows(const QStringList& arguments, const QString& exePath, std::string passwordKeyPath);
  ~GameWindows();
  GameWindows(const GameWindows&) = delete;
  GameWindows& operator=(const GameWindows&) = delete;

  TMain& main() { return *main_; }
  Game& game() { return *game_; }
  WindowView& view() { return *view_; }
  TSetups& settings() { return *settings_; }
  Session& session() { return *session_; }
  TMPForm& lobby() { return *lobby_; }
  GameSounds& sounds() { return *sounds_; }
  PadReader& pad() { return *pad_; }

 private:
  void Wire();
  void WireOptions();

  // Made in this order and ended in the reverse: the session before the
  // game it serves, the game before its host, the host before its window.
  std::unique_ptr<TMain> main_;
  std::unique_ptr<WindowView> view_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<TSetups> settings_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<TMPForm> lobby_;
  std::unique_ptr<QtSoundSink> soundSink_;  // none without an audio output
  std::unique_ptr<GameSounds> sounds_;
  std::unique_ptr<PadReader> pad_;
  std::unique_ptr<PadInput> padInput_;
};

}  // namespace quorvex
