#include "net/command_line.h"

#include "net/lobby.h"

namespace quorvex {
namespace {

std::optional<int32_t> NumberAt(const QStringList& arguments, qsizetype i) {
  if (i >= arguments.size()) return std::nullopt;
  return BoxNumber(arguments[i].toStdString());
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
  CommandLine line;
  if (!arguments.isEmpty()) line.campaign = arguments[0].toStdString();
  line.matchTicks = NumberAt(arguments, 1).value_or(line.matchTicks);
  line.idleMatchTicks = NumberAt(arguments, 2).value_or(line.idleMatchTicks);
  line.port = NumberAt(arguments, 3).value_or(line.port);
  line.speed = NumberAt(arguments, 4);
  return line;
}

std::string TakeServerSwitches(QStringList& arguments, ServerSwitches& switches) {
  QStringList rest;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (!a.startsWith(QStringLiteral("--"))) {
      rest << a;
      continue;
    }
    std::string* target = nullptr;
    if (a == QStringLiteral("--log-format")) {
      target = &switches.logFormat;
    } else if (a == QStringLiteral("--control")) {
      target = &switches.control;
    } else if (a == QStringLiteral("--ban-list")) {
      target = &switches.banList;
    } else {
      return "unknown switch " + a.toStdString();
    }
    if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) return a.toStdString() + " needs a value";
    *target = arguments[++i].toLocal8Bit().toStdString();
    switches.any = true;
  }
  if (switches.logFormat != "text" && switches.logFormat != "json") {
    return "--log-format is text or json, not " + switches.logFormat;
  }
  arguments = rest;
  return {};
}

}  // namespace quorvex
