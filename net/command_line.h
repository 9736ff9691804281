// The program's command line: five positional parameters, each taking its
// default when it is missing or not a number.
//   1 campaign file to open       2 MatchTicks (>= 0: dedicated server)
//   3 IdleMatchTicks (10)         4 server port (4000)
//   5 game speed in ms (overrides setup.dat)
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

}  // namespace quorvex
