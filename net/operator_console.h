// The dedicated server's console: the commands an operator types on the
// server's standard input (when it is a terminal or a pipe) or sends over
// the control socket (--control PATH, a local socket only the server's own
// user can open). One command a line; every command answers with at least
// one line. The commands, their arguments and their help are one table
// (OperatorConsole::Table, in operator_console.cpp): the dispatch, the line
// of help and the console section of docs/operations.md all follow it, so a
// new command is a row there and its handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QSocketNotifier;

namespace quorvex {

class BanList;
class EventLog;
class Session;

class OperatorConsole;

// What a command takes after its name; anything else gets the line of help.
enum class ConsoleArgument : uint8_t {
  None,  // nothing
  Word,  // one word, without blanks
  Rest,  // the rest of the line, blanks inside and nothing included
};

struct ConsoleCommand {
  std::string_view name;
  std::string_view usage;  // the name and its argument, as the help shows them
  ConsoleArgument argument;
  std::string_view help;  // what it does, as the operator's guide says it
  // Takes the argument trimmed of blanks, and where the command came from.
  std::string (OperatorConsole::*run)(std::string_view argument, const std::string& from);
};

// The line every unknown command or bad argument answers, without its
// newline: "commands: " and every command's usage.
std::string ConsoleHelp();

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

  // Every command, in the order the help lists them.
  static std::span<const ConsoleCommand> Commands();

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
  // The commands' handlers.
  std::string Status(std::string_view, const std::string&);
  std::string Kick(std::string_view slot, const std::string& from);
  std::string Ban(std::string_view address, const std::string& from);
  std::string Unban(std::string_view address, const std::string& from);
  std::string ChangeBans(bool ban, std::string_view address, const std::string& from);
  std::string ListBans(std::string_view, const std::string&);
  std::string Reload(std::string_view, const std::string& from);
  std::string Password(std::string_view argument, const std::string& from);
  std::string Lock(std::string_view, const std::string& from);
  std::string Unlock(std::string_view, const std::string& from);
  std::string LockRoster(bool lock, const std::string& from);
  std::string Restart(std::string_view, const std::string& from);
  std::string Computer(std::string_view argument, const std::string& from);
  std::string Quit(std::string_view, const std::string& from);

  static const ConsoleCommand Table[];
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
