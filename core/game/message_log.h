// The message log: every message of the game (pickups, damage, deaths, script
// output) addressed to one player or to everybody; each machine keeps only
// what concerns its own player. Its text is saved as a log file per game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

struct Game;
struct TPlayer;

struct MessageLog {
  std::string text;  // Windows-1251, CR LF line ends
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

// The log file's name (no directory) for a moment and a campaign file name.
std::string LogFileName(const std::string& shortDate, int hour, int minute, int second,
                        bool serverMode, const std::string& campaignFileName);

// The folder of the text logs and replays: UserDir/Log, or GameDir/Log
// without a UserDir.
std::string LogFolder(const Game& g);

// Writes the log to UserDir/Log/<LogFileName> (GameDir/Log/ without a
// UserDir) when it holds at least one line, making the Log folder when it is
// missing. Throws GameError when the file cannot be written.
void SaveLog(Game& g);

}  // namespace quorvex
