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

// The help up to the server's switches (net/command_line.h).
constexpr const char* UsageHead =
    "Использование: quorvex-server КАМПАНИЯ [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]] [ключи]\n"
    "Выделенный сервер игры Quorvex: ему не нужны ни дисплей, ни оконная система;\n"
    "он принимает игроков и ботов и перезапускает игру каждые MATCH_TICKS тактов,\n"
    "когда к ней присоединяются ждущие игроки.\n"
    "  КАМПАНИЯ          файл кампании (*.mmc)\n"
    "  MATCH_TICKS       длина матча в тактах (по умолчанию 6000; 0: игра начинается\n"
    "                    один раз и не перезапускается, так что войти в неё нельзя)\n"
    "  IDLE_MATCH_TICKS  длина матча, пока ни один игрок не подключён (по умолчанию 10)\n"
    "  PORT              порт TCP (по умолчанию 4000; 0 — любой свободный)\n"
    "  SPEED             такт в миллисекундах (по умолчанию — из setup.dat)\n";

// What follows the switches in the help.
constexpr const char* UsageTail =
    "  --help, -h        этот текст\n"
    "  --version         версия программы\n"
    "Команды оператора читаются со стандартного ввода (наберите \"help\").\n"
    "Клиенты сверяют контрольную сумму программы quorvex, лежащей рядом с этой.\n";

// The match length when the command line gives none.
constexpr const char* DefaultMatchTicks = "6000";

}  // namespace

int main(int argc, char** argv) {
  const std::string usage = std::string(UsageHead) + quorvex::ServerSwitchesHelp + UsageTail;
  if (const std::optional<int> answered = quorvex::AnswerHelpOrVersion(argc, argv, usage.c_str(), "quorvex-server")) {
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
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  if (parameters.size() < 2 || parameters[1].isEmpty()) {
    if (parameters.size() < 2) parameters << QString();
    parameters[1] = QString::fromLatin1(DefaultMatchTicks);
  }
  if (quorvex::ReadCommandLine(parameters).matchTicks < 0) {
    std::fprintf(stderr, "quorvex-server: MATCH_TICKS — 0 или больше (с отрицательным сервера нет)\n");
    return 2;
  }
  return quorvex::RunServerProgram(argc, argv, parameters, switches, quorvex::AnnouncedProgram::GameBeside);
}
