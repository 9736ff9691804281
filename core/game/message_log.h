// The message log: every message of the game (pickups, damage, deaths, script
// output) addressed to one player or to everybody; each machine keeps only
// what concerns its own player. Its text is saved as a log file per game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/game/host.h"

namespace quorvex {

struct Game;
struct TPlayer;

struct MessageLog {
  std::string text;  // Windows-1251, CR LF line ends
  // The file the text is saved to (full path), named from the moment its
  // game began; empty: named when it is saved.
  std::string file;
  // The file is this log's own: a recording gave it, or it was saved once.
  // Else, when it is first saved, a name another game took in the same
  // second gets the next free suffix (_2, _3, ...).
  bool fileOwned = false;
  // The file the next game's log takes: a recording opened for that game
  // gives its own name, so the two pair up (empty: named from the clock).
  std::string nextFile;
};

// Appends text (first letter raised to upper case) and CR LF to the log,
// unless it is addressed to a player other than the local one. to = nullptr
// addresses everybody.
void LogMessage(Game& g, const TPlayer* to, std::string_view text);

// a3 div 10 + 2 a8 + a7 - a5 - a6 - 2 a4: the score on the scoreboard.
int32_t Score(const TPlayer& p);

// "[side] name - ... (score очков)" with CR LF.
std::string StatisticsLine(const TPlayer& p);

// Appends the statistics line of every existing player, in slot order.
void WriteStatistics(Game& g);

// The name, without folder and extension, of the log and the recording of a
// game that began at `at`: "2026-12-15_11-54-00_game_x.mmc" ("server" on a
// dedicated server), so that the names sort by time. Blanks and characters
// that file names cannot hold become '_'.
std::string GameFileStem(const LocalDateTime& at, bool serverMode, const std::string& campaignFileName);

// `stem` when neither stem.txt nor stem.qvr is in `folder`, else the first
// such of stem_2, stem_3, ...
std::string FreeFileStem(const std::string& folder, const std::string& stem);

// The folder of the text logs and replays: UserDir/Log, or GameDir/Log
// without a UserDir.
std::string LogFolder(const Game& g);

// Names the log file of the game that begins now (the name a recording gave,
// else one from the clock); the text goes there when the game ends.
void BeginLog(Game& g);

// Writes the log to its file (in LogFolder) when it holds at least one line,
// making the Log folder when it is missing; a log begun before any game is
// named now. Throws GameError when the file cannot be written.
void SaveLog(Game& g);

}  // namespace quorvex
