// The program's positional parameters. A missing or non-numeric parameter
// takes its default.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quorvex {

struct CommandLine {
  // 1: the campaign to open on the main window's first show, used only when
  // the file exists; empty when not given.
  QString campaign;
  // 2: match length in ticks; any value >= 0 makes this a dedicated server.
  int32_t MatchTicks = -1;
  // 3: match length while none of the game's players is connected.
  int32_t IdleMatchTicks = 10;
  // 4: TCP port of the game server (read by the lobby window).
  int32_t port = 4000;
  // 5: game speed, the tick interval in ms, overriding setup.dat (read by
  // the settings window); none when not given.
  std::optional<int32_t> speed;

  bool ServerMode() const { return MatchTicks >= 0; }
};

// Reads the parameters; arguments[0] is the program, as QCoreApplication
// gives them.
CommandLine ReadCommandLine(const QStringList& arguments);

}  // namespace quorvex
