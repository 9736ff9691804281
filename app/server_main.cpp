// quorvex-server: the dedicated server, without windows, display or image
// library.
//   quorvex-server CAMPAIGN [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]] [switches]
// The parameters and switches are those of quorvex as a dedicated server
// (net/command_line.h); MATCH_TICKS defaults to 6000 here, since a server
// that is started is meant to serve. It announces the digest of the quorvex
// program in its own folder, so the game's clients join it as they join
// quorvex itself. It writes its event log to stderr and reads the operator's
// commands (net/operator_console.h) on stdin when that is a terminal or a
// pipe. quit, SIGINT and SIGTERM stop it cleanly: the statistics and the
// text log are written, the replay is closed, exit 0.
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>

#include "net/command_line.h"
#include "net/dedicated_server.h"

namespace {

constexpr const char* UsageText =
    "usage: quorvex-server CAMPAIGN [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]] [switches]\n"
    "The dedicated server of the game Quorvex: it needs no display and no window\n"
    "system, serves the game's players and bots, and restarts its game every\n"
    "MATCH_TICKS ticks, when waiting players join.\n"
    "  CAMPAIGN          the campaign file (*.mmc) to serve\n"
    "  MATCH_TICKS       the length of a match in ticks (default 6000; 0: the game\n"
    "                    starts once and never restarts, so nobody can join)\n"
    "  IDLE_MATCH_TICKS  the match length while no player is connected (default 10)\n"
    "  PORT              the TCP port (default 4000; 0 takes any free one)\n"
    "  SPEED             the tick in milliseconds (default: from setup.dat)\n"
    "  --log-format text|json  its event log on standard error (default text)\n"
    "  --control PATH          the operator's console on a local socket\n"
    "  --ban-list PATH         the ban list (default: bans.txt in the settings folder)\n"
    "  --password-file PATH    where the console's password is kept, sealed\n"
    "  --max-per-address N     connections one address may hold (0: no limit)\n"
    "  --idle-kick SECONDS     disconnect a player who sends nothing that long\n"
    "  --computer N            computer players take up to N slots (0..16) while\n"
    "                          fewer people play\n"
    "  --help, -h        this text\n"
    "  --version         the program's version\n"
    "The operator's commands are read on standard input (type \"help\").\n"
    "Clients check the digest of the quorvex program beside this one.\n";

// The match length when the command line gives none.
constexpr const char* DefaultMatchTicks = "6000";

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = quorvex::AnswerHelpOrVersion(argc, argv, UsageText, "quorvex-server")) {
    return *answered;
  }
  QStringList parameters;
  for (int i = 1; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
  quorvex::ServerSwitches switches;
  if (const std::string error = quorvex::TakeServerSwitches(parameters, switches); !error.empty()) {
    std::fprintf(stderr, "quorvex-server: %s\n", error.c_str());
    return 2;
  }
  if (parameters.isEmpty()) {
    std::fputs(UsageText, stderr);
    return 2;
  }
  if (parameters.size() < 2 || parameters[1].isEmpty()) {
    if (parameters.size() < 2) parameters << QString();
    parameters[1] = QString::fromLatin1(DefaultMatchTicks);
  }
  if (quorvex::ReadCommandLine(parameters).matchTicks < 0) {
    std::fprintf(stderr, "quorvex-server: MATCH_TICKS is 0 or more (a negative one makes no server)\n");
    return 2;
  }
  return quorvex::RunServerProgram(argc, argv, parameters, switches, quorvex::AnnouncedProgram::GameBeside);
}
