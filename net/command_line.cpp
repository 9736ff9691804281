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

}  // namespace quorvex
