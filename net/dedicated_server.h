// A dedicated server without windows: the game, a headless view and the
// network session over them, with the operator's event log, ban list,
// console and clean stop. quorvex-server runs nothing else; quorvex runs the
// same when it is given dedicated-server parameters (MATCH_TICKS >= 0).
//
// How it runs:
//   1. The campaign of parameter 1 must exist; the game program's digest
//      (what clients compare with their own) and the catalogue are read;
//      setup.dat gives the speed (parameter 5 overrides it) and the lobby's
//      name, password and flags, as for the window program.
//   2. MakeServedGame makes the view, the game (the view is its host) and
//      the session over both.
//   3. ServerOperation attaches the event log, the ban list, the console (on
//      standard input and --control) and SIGINT/SIGTERM.
//   4. The campaign opens, the server listens ("quorvex: server on port N"
//      on standard output), the event loop runs.
//   5. quit, SIGINT or SIGTERM: the game timer stops, the statistics and the
//      text log are written, the loop ends with status 0; the session goes
//      (its connections are logged as closed, the replay is closed).
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/world/digest.h"
#include "net/ban_list.h"
#include "net/command_line.h"
#include "net/event_log.h"
#include "net/headless_view.h"

namespace quorvex {

struct Catalogue;
struct Game;
class OperatorConsole;
class Session;
class StopSignals;
struct SessionOptions;

// What a server is started with. The caller has blocked the stop signals
// (BlockStopSignals, before any thread exists) and made the application
// object (a QCoreApplication is enough).
struct DedicatedServerStart {
  QStringList parameters;   // the positional ones, switches taken out (TakeServerSwitches)
  ServerSwitches switches;
  std::string exeDir;       // the running program's folder: the game's folders are found from it
  std::string gameProgram;  // the program whose digest the server announces
};

// The game program a server announces: quorvex in the server's own folder
// (for an installed server that is the installed game, both live in bin/).
std::string GameProgramBeside(const std::string& exeDir);

// The server's game: the view (host of the game), the game, the session.
// Destroyed in reverse order: the session first, the view last.
struct ServedGame {
  HeadlessView view;
  std::unique_ptr<Game> game;
  std::unique_ptr<Session> session;
  ServedGame();
  ~ServedGame();
  ServedGame(const ServedGame&) = delete;
  ServedGame& operator=(const ServedGame&) = delete;
};

// Makes a dedicated server's game and session: the one place where they are
// made. gameDir: pic/ and map/; userDir: Log/ and replays.
std::unique_ptr<ServedGame> MakeServedGame(std::shared_ptr<const Catalogue> catalogue, const std::string& gameDir,
                                           const std::string& userDir, const Digest& exeDigest,
                                           const SessionOptions& options);

// What a dedicated server adds to its session: the event log, the ban list,
// the console and the clean stop. Lives until the event loop ends.
struct ServerOperation {
  EventLog log;
  BanList bans;
  std::unique_ptr<OperatorConsole> console;
  std::unique_ptr<StopSignals> signals;
  bool stopping = false;
  std::string passwordFile;

  ServerOperation(const ServerSwitches& switches, const std::string& settingsFolder, int32_t port);
  ~ServerOperation();

  // Returns false (after a line on stderr) when the server must not go on:
  // a ban list it cannot read, a kept password it cannot open, a control
  // socket it cannot open. stop runs (once) on quit, SIGINT or SIGTERM.
  bool Attach(Session& session, const ServerSwitches& switches, std::function<void()> stop);
};

// Runs a dedicated server until it stops; returns the program's exit status:
// 0 after a clean stop, 1 when the campaign, catalogue or game cannot be
// used or the port cannot be listened on, 2 for a missing campaign file, an
// unreadable game program, or a ban list, password file or control socket
// that cannot be used.
int RunDedicatedServer(const DedicatedServerStart& start);

// Whose digest a server program announces: its own (quorvex given
// dedicated-server parameters) or that of the quorvex program in its folder
// (quorvex-server, GameProgramBeside).
enum class AnnouncedProgram { Itself, GameBeside };

// What main() of either program does to serve once the command line is
// read and checked: Qt's messages as JSON lines when the event log is JSON,
// the stop signals blocked (before any thread exists), the application
// object made from main's argc and argv, and then
// RunDedicatedServer with the running program's folder. parameters: the
// positional ones, switches taken out. Returns its exit status.
int RunServerProgram(int argc, char** argv, const QStringList& parameters, const ServerSwitches& switches,
                     AnnouncedProgram announced);

}  // namespace quorvex
