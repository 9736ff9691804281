// The dedicated server: no window, no player of its own. It loads the
// catalogue and the campaign, listens, starts the game at once and serves
// clients until the process ends, restarting at the match limit.
#pragma once

#include <string>

#include "net/command_line.h"

namespace quorvex {

// Runs the server on the current thread's Qt event loop (a QCoreApplication
// must exist). gameDir holds pic/, map/ and Log/; exePath is the program
// file whose digest the clients compare. Prints "quorvex: server on port N"
// to stdout once it listens; errors go to stderr in UTF-8. Returns the exit
// status: 1 when the catalogue, the campaign, the port or the first start
// failed, 2 without an existing campaign file, else the event loop's.
int RunDedicatedServer(const CommandLine& line, const std::string& gameDir, const std::string& exePath);

}  // namespace quorvex
