// The dedicated server's console: the commands an operator types on the
// server's standard input (when it is a terminal or a pipe) or sends over
// the control socket (--control PATH, a local socket only the server's own
// user can open). One command a line; every command answers with at least
// one line.
//   status           campaign, map and level, tick, match time left, and a
//                    line per connection: slot, name, side, level, address,
//                    time connected
//   kick SLOT        closes the slot's connection (as on a socket error)
//   ban ADDRESS      adds ADDRESS (or ADDRESS/PREFIX) to the ban list file
//                    and closes its connections; unban ADDRESS removes it
//   password TEXT    the password new players must give ("password" alone
//                    clears it); the event log only says it changed
//   lock / unlock    the locked roster: players may not change their slots
//   restart          ends the match: everybody waiting joins the next one
//   quit             writes the statistics, saves the log and the replay,
//                    exits with status 0 (as SIGINT and SIGTERM do)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QLocalServer;
class QSocketNotifier;

namespace quorvex {

class BanList;
class EventLog;
class Session;

// The line every unknown command or bad argument answers.
inline constexpr const char* ConsoleHelp =
    "commands: status | kick SLOT | ban ADDRESS | unban ADDRESS | password TEXT | lock | unlock | "
    "restart | quit";

class OperatorConsole {
 public:
  // quit: what `quit` does once it has answered (the program's clean stop).
  // All references must outlive the console.
  OperatorConsole(Session& session, EventLog& events, BanList& bans, std::function<void()> quit);
  ~OperatorConsole();
  OperatorConsole(const OperatorConsole&) = delete;
  OperatorConsole& operator=(const OperatorConsole&) = delete;

  // Runs one command line; the answer, each line ending in "\n". from names
  // where the command came from, for the event log ("stdin", "control").
  std::string Execute(std::string_view line, std::string_view from);

  // Reads commands from standard input if it is a terminal or a pipe (a
  // service's /dev/null or a file is not read); answers go to standard
  // output. False when standard input is neither.
  bool ListenOnStdin();
  // Opens the control socket at path, readable and writable by this user
  // only. A socket file left behind by a server that is gone is replaced;
  // one that a running server answers on is not. Empty on success, else why
  // it failed.
  std::string ListenOnControl(const std::string& path);

 private:
  void ReadStdin();
  void AcceptControl();
  std::string Status() const;

  Session& session_;
  EventLog& events_;
  BanList& bans_;
  std::function<void()> quit_;
  QSocketNotifier* stdinNotifier_ = nullptr;
  std::string stdinBuffer_;
  std::unique_ptr<QLocalServer> control_;
};

}  // namespace quorvex
