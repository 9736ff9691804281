/*
 * Fills a CommandLine by position, falling back on the struct's own initial values so that the
 * defaults live in one place.
 */
#include "ui/command_line.h"

namespace quorvex {
namespace {

std::optional<int32_t> Number(const QStringList& arguments, qsizetype position) {
  if (position >= arguments.size()) return std::nullopt;
  bool ok = false;
  // toInt also fails on numbers outside int, so "3000000000" counts as not given instead of
  // wrapping.
  const int value = arguments[position].toInt(&ok);
  return ok ? std::optional<int32_t>(value) : std::nullopt;
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
  CommandLine line;
  if (arguments.size() > 1) line.campaign = arguments[1];
  line.MatchTicks = Number(arguments, 2).value_or(line.MatchTicks);
  line.IdleMatchTicks = Number(arguments, 3).value_or(line.IdleMatchTicks);
  line.port = Number(arguments, 4).value_or(line.port);
  line.speed = Number(arguments, 5);
  return line;
}

}  // namespace quorvex
