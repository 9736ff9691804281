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
//   bans             the entries of the ban list
//   reload           reads the ban list file again (after an edit by hand)
//                    and closes the connections it bans now
//   password TEXT    the password new players must give ("password" alone
//                    or "password -" clears it), kept for the server's next
//                    start in the file Start named; only characters of the
//                    game's code page; the event log only says it changed
//   lock / unlock    the locked roster: players may not change their slots
//   restart          ends the match: everybody waiting joins the next one
//   quit             writes the statistics, saves the log and the replay,
//                    exits with status 0 (as SIGINT and SIGTERM do)
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QSocketNotifier;

namespace quorvex {

class BanList;
class EventLog;
class Session;

// The line every unknown command or bad argument answers.
inline constexpr const char* ConsoleHelp =
    "commands: status | kick SLOT | ban ADDRESS | unban ADDRESS | bans | reload | password [TEXT] | lock | "
    "unlock | restart | quit";

// The longest command line, without its newline.
inline constexpr size_t MaxConsoleLine = 4095;
// The answer to a longer one.
inline constexpr const char* ConsoleLineTooLong = "a command line has at most 4095 bytes; that one was ignored";

// Cuts a console's bytes into command lines. A line longer than
// MaxConsoleLine is no command: it gives one refusal, and its bytes are
// dropped up to its newline, so that no piece of it runs as a command.
class ConsoleLines {
 public:
  // The lines that bytes complete, without their newlines, in order; a
  // line that is too long is nullopt (as soon as it is known to be).
  std::vector<std::optional<std::string>> Take(std::string_view bytes);

 private:
  std::string partial_;
  bool skipping_ = false;  // in a line that was refused
};

class OperatorConsole {
 public:
  // quit: what `quit` does once it has answered (the program's clean stop).
  // All references must outlive the console.
  OperatorConsole(Session& session, EventLog& events, BanList& bans, std::function<void()> quit);
  ~OperatorConsole();
  OperatorConsole(const OperatorConsole&) = delete;
  OperatorConsole& operator=(const OperatorConsole&) = delete;

  // Reads the ban list (its bad lines go to the event log) and the password
  // kept in passwordFile (sealed with the key in keyPath), which then
  // replaces the session's, and keeps every later `password` there. Empty
  // when the server may go on, else the line that says why it must not: a
  // ban list it cannot read, a kept password it cannot open.
  std::string Start(const std::string& passwordFile, const std::string& keyPath);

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
  std::string Password(std::string_view argument, const std::string& from);
  std::string ListBans() const;
  std::string Reload(const std::string& from);
  // Runs the commands that bytes complete and sends each answer.
  void Answer(ConsoleLines& lines, std::string_view bytes, std::string_view from,
              const std::function<void(const std::string&)>& send);

  Session& session_;
  EventLog& events_;
  BanList& bans_;
  std::function<void()> quit_;
  QSocketNotifier* stdinNotifier_ = nullptr;
  ConsoleLines stdinLines_;
  std::string passwordFile_;  // empty: passwords last until the program ends
  std::string passwordKey_;
  std::unique_ptr<QLocalServer> control_;
};

}  // namespace quorvex
