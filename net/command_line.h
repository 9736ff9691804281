// The program's command line: five positional parameters, each taking its
// default when it is missing (or empty: a service's unset variable).
//   1 campaign file to open       2 MatchTicks (>= 0: dedicated server)
//   3 IdleMatchTicks (10)         4 server port (4000)
//   5 game speed in ms (overrides setup.dat)
// TakeServerSwitches refuses what the program must not start with: a
// parameter that is no number where a number goes, a port outside 0..65535,
// a speed below 1 ms, more than five parameters.
#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

namespace quorvex {

struct CommandLine {
  std::string campaign;           // file system encoding; empty when missing
  int32_t matchTicks = -1;
  int32_t idleMatchTicks = 10;
  int32_t port = 4000;
  std::optional<int32_t> speed;   // nullopt: the speed of setup.dat

  bool DedicatedServer() const { return matchTicks >= 0; }
};

// arguments: the parameters after the program's own name.
CommandLine ReadCommandLine(const QStringList& arguments);

// --help, -h and --version answer wherever they stand among argv[1..] and
// the program runs nothing else: the first of them found prints `usage` or
// "<program> <version>" on standard output, and the exit status (0) comes
// back. nullopt when there is none of them.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* usage, const char* program);

// The lines of --help that list the dedicated server's switches below; both
// the game program and quorvex-server print them.
extern const char* const ServerSwitchesHelp;

// The dedicated server's own switches, which may stand anywhere among the
// parameters:
//   --log-format text|json   the event log on standard error (default text)
//   --control PATH           the operator's console on a local socket
//   --ban-list PATH          the ban list file (default: bans.txt in the
//                            settings folder)
//   --password-file PATH     where the console's password is kept, sealed
//                            (default: DefaultPasswordFile in the settings
//                            folder)
struct ServerSwitches {
  std::string logFormat = "text";
  std::string control;       // empty: no control socket
  std::string banList;       // empty: the default file
  std::string passwordFile;  // empty: the default file
  // --max-per-address N: connections one address may hold (0: no limit;
  // loopback is not counted); --idle-kick SECONDS: a player of the running
  // game who sends no input word that long is disconnected (0: never).
  // nullopt: the session's defaults.
  std::optional<int32_t> maxPerAddress;
  std::optional<int32_t> idleKickSeconds;
  // --computer N: computer players fill the roster up to N slots (0..16)
  // while fewer people play.
  std::optional<int32_t> computers;
  bool any = false;          // some switch was given
};

// Takes the switches out of arguments (the parameters after the program's
// name), leaving the positional parameters, and checks those. Empty on
// success, else a line that says what is wrong (the program then exits
// with status 2). The line is in Russian, UTF-8, for the terminal.
std::string TakeServerSwitches(QStringList& arguments, ServerSwitches& switches);

// The name of the file in the settings folder that keeps the password of the
// server on `port`: one per port, so that servers started from one folder
// keep theirs apart.
std::string DefaultPasswordFile(int32_t port);

// Where a control socket can be made at path: empty when it can, else why
// not (its folder is missing or no folder; the path is too long for a
// local socket).
std::string ControlPathProblem(const std::string& path);

}  // namespace quorvex
