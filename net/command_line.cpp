/*
 * Turns the parameters after the program's name into settings and refuses bad ones with a line of
 * Russian text. TakeServerSwitches sorts the list into switches and positional parameters, checks
 * both and hands back the positional ones alone. ReadCommandLine then picks its values by
 * position, so it has to run on that shortened list, and it does no range checks of its own.
 * AnswerHelpOrVersion stands apart and works on the raw argv.
 */
#include "net/command_line.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

#include <sys/un.h>

#include "net/lobby.h"

namespace quorvex {

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be local to this file.
const char* const ServerSwitchesHelp =
    "  --log-format text|json  журнал событий на стандартном потоке ошибок\n"
    "                          (по умолчанию text)\n"
    "  --control ПУТЬ          консоль оператора на локальном сокете\n"
    "  --ban-list ПУТЬ         список банов (по умолчанию bans.txt в папке настроек)\n"
    "  --password-file ПУТЬ    где хранится, запечатанным, пароль консоли\n"
    "  --max-per-address N     сколько соединений может держать один адрес\n"
    "                          (0: без ограничения)\n"
    "  --idle-kick СЕКУНДЫ     отключать игрока, который столько ничего не шлёт\n"
    "  --computer N            компьютерные игроки занимают места до N (0..16),\n"
    "                          пока людей меньше\n";
namespace {

// The positional parameters after the campaign, with their names as the
// usage line gives them and the values they may take.
struct NumberParameter {
  const char* name;
  int64_t least;
  int64_t most;
};
// The order is the order on the command line: entry k describes arguments[k + 1], and
// ReadCommandLine reads the same positions by number. Both bounds are inclusive.
constexpr NumberParameter NumberParameters[] = {
    {"MATCH_TICKS", INT32_MIN, INT32_MAX},
    {"IDLE_MATCH_TICKS", INT32_MIN, INT32_MAX},
    {"PORT", 0, 65535},
    {"SPEED", 1, 65535},
};
constexpr qsizetype MaxPositional = 1 + std::size(NumberParameters);

std::optional<int32_t> NumberAt(const QStringList& arguments, qsizetype i) {
  if (i >= arguments.size()) return std::nullopt;
  return BoxNumber(arguments[i].toStdString());
}

std::string CheckPositional(const QStringList& arguments) {
  // This has to come first: it keeps the index into NumberParameters below within the table.
  if (arguments.size() > MaxPositional) {
    return "лишние параметры начиная с \"" + arguments[MaxPositional].toStdString() +
           "\" (КАМПАНИЯ MATCH_TICKS IDLE_MATCH_TICKS PORT SPEED, затем ключи)";
  }
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const NumberParameter& p = NumberParameters[i - 1];
    if (arguments[i].isEmpty()) continue;  // as if it were missing
    const std::optional<int32_t> value = BoxNumber(arguments[i].toStdString());
    if (!value || *value < p.least || *value > p.most) {
      std::string range;
      // INT32_MIN as the lower bound means any 32-bit number will do, so the message names no
      // range. PORT given as 70000 is arguments[3], reported as parameter 4 with the range 0 to
      // 65535.
      if (p.least != INT32_MIN) range = " от " + std::to_string(p.least) + " до " + std::to_string(p.most);
      return std::string(p.name) + " (параметр " + std::to_string(i + 1) + ") должен быть целым числом" + range +
             ", а не \"" + arguments[i].toStdString() + "\"";
    }
  }
  return {};
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
  CommandLine line;
  if (!arguments.isEmpty()) line.campaign = arguments[0].toStdString();
  // A missing parameter, or one BoxNumber gives no value for, keeps the default already set in
  // CommandLine.
  line.matchTicks = NumberAt(arguments, 1).value_or(line.matchTicks);
  line.idleMatchTicks = NumberAt(arguments, 2).value_or(line.idleMatchTicks);
  line.port = NumberAt(arguments, 3).value_or(line.port);
  line.speed = NumberAt(arguments, 4);
  return line;
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* usage, const char* program) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", program, QUORVEX_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

std::string TakeServerSwitches(QStringList& arguments, ServerSwitches& switches) {
  QStringList rest;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // A single dash does not make a switch, so a negative number such as -1 for MATCH_TICKS stays
    // positional.
    if (!a.startsWith(QStringLiteral("--"))) {
      rest << a;
      continue;
    }
    // Where the value's text goes: straight into a field of switches, or into countText when it
    // must still be parsed into count.
    std::string* target = nullptr;
    std::optional<int32_t>* count = nullptr;  // a switch whose value is a count
    std::string countText;
    if (a == QStringLiteral("--log-format")) {
      target = &switches.logFormat;
    } else if (a == QStringLiteral("--control")) {
      target = &switches.control;
    } else if (a == QStringLiteral("--ban-list")) {
      target = &switches.banList;
    } else if (a == QStringLiteral("--password-file")) {
      target = &switches.passwordFile;
    } else if (a == QStringLiteral("--max-per-address") || a == QStringLiteral("--idle-kick")) {
      count = a == QStringLiteral("--idle-kick") ? &switches.idleKickSeconds : &switches.maxPerAddress;
      target = &countText;
    } else if (a == QStringLiteral("--computer")) {
      count = &switches.computers;
      target = &countText;
    } else {
      return "неизвестный ключ " + a.toStdString();
    }
    if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) return "после " + a.toStdString() + " нужно значение";
    *target = arguments[++i].toLocal8Bit().toStdString();
    // From here i stands on the value, while a still refers to the switch's name for the message
    // below.
    switches.any = true;
    if (count != nullptr) {
      bool ok = false;
      // toInt also fails on a number too large for int, so overflow gets the same message as text
      // that is no number.
      const int value = QString::fromStdString(countText).toInt(&ok);
      if (!ok || value < 0) return a.toStdString() + " — целое число от 0 и больше, а не " + countText;
      *count = value;
    }
  }
  // Checked after the loop because a repeated switch replaces the earlier value: only the last one
  // counts, here and for --control.
  if (switches.logFormat != "text" && switches.logFormat != "json") {
    return "--log-format — text или json, а не " + switches.logFormat;
  }
  if (std::string error = CheckPositional(rest); !error.empty()) return error;
  if (!switches.control.empty()) {
    if (std::string problem = ControlPathProblem(switches.control); !problem.empty()) return "--control: " + problem;
  }
  // Reached only on success; after an error arguments is unchanged, though switches may already
  // hold some values.
  arguments = rest;
  return {};
}

std::string DefaultPasswordFile(int32_t port) { return "server-password-" + std::to_string(port) + ".dat"; }

std::string ControlPathProblem(const std::string& path) {
  // A local socket's name must fit its address, terminating zero included.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    // One byte goes to the terminating zero: with the 108 bytes of Linux, a path of 107 passes and
    // one of 108 is refused.
    return path + " длиннее " + std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) +
           " байт, допустимых для пути локального сокета";
  }
  // absolutePath gives the folder that holds the socket; for a bare file name that is the current
  // directory.
  const QFileInfo folder(QFileInfo(QString::fromLocal8Bit(path.c_str())).absolutePath());
  if (!folder.exists()) return "нет папки " + folder.filePath().toLocal8Bit().toStdString();
  if (!folder.isDir()) return folder.filePath().toLocal8Bit().toStdString() + " — не папка";
  return {};
}

}  // namespace quorvex
