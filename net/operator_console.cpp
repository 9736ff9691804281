/*
 * Turns bytes from standard input or a local socket into command lines, runs each one and sends
 * its answer back to where it came from. Both inputs meet in Answer, which has ConsoleLines cut
 * the bytes and passes whole lines to Execute; a table row then picks the handler, which acts on
 * the session, the ban list and the event log they all share. Everything is driven by Qt signals,
 * so input is read only while the event loop runs. Start has to come before the inputs are opened:
 * it loads the bans and sets the file in which later passwords are kept.
 */
#include "net/operator_console.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstdio>

#include "core/game/game.h"
#include "core/settings/server_password.h"
#include "core/world/text.h"
#include "net/ban_list.h"
#include "net/command_line.h"
#include "net/event_log.h"
#include "net/session.h"

namespace quorvex {
namespace {

// The result is a view into the caller's text, so that text must outlive it. Text of blanks alone
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The end also loses "\r" and "\n": input with CRLF line ends is cut at "\n" only, and
  // "status\r" would match no command.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// A name from the game (a player's, a map's) as the console prints it: in
// quotes, with anything that could start a line of its own or reach the
// terminal as a control escaped, as the event log does.
std::string Quoted(const std::string& cp1251) { return QuotedText(Utf8FromCp1251(cp1251)); }

// 83 seconds as 1:23, 3723 as 1:02:03.
std::string Duration(int64_t seconds) {
  // The connection times come from the wall clock, which can be set back; a negative span shows as
  // 0:00.
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

// Reads a whole word as a slot. from_chars stops at the first character that is no digit, so the
// end is compared too: "3x" is refused, not read as 3. "-1" parses, and the range check then
// refuses it. A result can index the per-slot arrays without another check.
std::optional<int32_t> SlotNumber(std::string_view text) {
  int32_t slot = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), slot);
  if (error != std::errc() || end != text.data() + text.size() || slot < 0 || slot >= MaxSlots) return std::nullopt;
  return slot;
}

// " level N \"name\"" of the level the player of `slot` is on, empty when
// it has no figure in the game.
std::string LevelOfSlot(Game& g, int32_t slot) {
  // The lookups may give null, between games for instance, so every pointer and the level index
  // are checked before use. The text begins with a blank because Status appends it straight after
  // the side.
  const TPlayer* p = FindPlayer(g, slot);
  const TMazeMaps* map = CurrentMap(g);
  if (!g.GameRunning || p == nullptr || map == nullptr) return {};
  const TMazeObject* figure = g.objects.Get(p->obj);
  if (figure == nullptr || figure->lv < 0 || figure->lv >= map->level_count()) return {};
  return " level " + std::to_string(figure->lv) + " " + Quoted(map->levels[figure->lv].name);
}

// The uid of the process at the other end of a local socket, or -1.
int64_t PeerUid(qintptr descriptor) {
  // The kernel supplies these credentials, not the peer. The uid is unsigned, so widening it to 64
  // bits keeps -1 apart from every real uid.
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return credentials.uid;
}

}  // namespace

// Only stores its arguments: no file is read and no input is opened until Start and the Listen
// methods are called.
OperatorConsole::OperatorConsole(Session& session, EventLog& events, BanList& bans, std::function<void()> quit)
    : session_(session), events_(events), bans_(bans), quit_(std::move(quit)) {}

// The notifier has no Qt parent, so it is deleted here. That also cancels a pending one-second
// timer from ReadStdin, which has the notifier as its context object.
OperatorConsole::~OperatorConsole() {
  delete stdinNotifier_;
  if (control_ != nullptr) control_->close();  // removes the socket file
}

// The commands in the order the help lists them. The help texts are the
// rows of the console's table in docs/operations.md (a test keeps the two
// equal).
const ConsoleCommand OperatorConsole::Table[] = {
    {"status", "status", ConsoleArgument::None,
     "campaign, map and level, tick, match time left; one line per connection: slot, name, side, level, address, "
     "time connected",
     &OperatorConsole::Status},
    {"kick", "kick SLOT", ConsoleArgument::Word,
     "closes the connection of slot SLOT (0..15, as `status` shows them) as on a socket error; the others play on",
     &OperatorConsole::Kick},
    {"ban", "ban ADDRESS", ConsoleArgument::Word,
     "bans an IPv4 or IPv6 address, or a network `ADDRESS/PREFIX`, and closes its connections; new connections "
     "from it are closed at once",
     &OperatorConsole::Ban},
    {"unban", "unban ADDRESS", ConsoleArgument::Word, "lifts the ban", &OperatorConsole::Unban},
    {"bans", "bans", ConsoleArgument::None, "the entries of the ban list, one a line, and how many",
     &OperatorConsole::ListBans},
    {"reload", "reload", ConsoleArgument::None,
     "reads the ban list file again (after an edit by hand) and closes the connections it bans now",
     &OperatorConsole::Reload},
    {"password", "password [TEXT]", ConsoleArgument::Rest,
     "the password new players must give, kept for the server's next start (`password` alone or `password -`: "
     "none); only characters of the game's code page; the event log says only that it changed",
     &OperatorConsole::Password},
    {"lock", "lock", ConsoleArgument::None,
     "locks the roster: players may not change their name, side or character", &OperatorConsole::Lock},
    {"unlock", "unlock", ConsoleArgument::None, "unlocks the roster", &OperatorConsole::Unlock},
    {"restart", "restart", ConsoleArgument::None, "ends the match now; the players waiting in the lobby join the next",
     &OperatorConsole::Restart},
    {"computer", "computer add SIDE [SKILL], computer remove SLOT", ConsoleArgument::Rest,
     "puts a computer player of side SIDE (1..8) and skill SKILL (`novice`, `fighter` by default, `master`) into "
     "the first free slot, or takes the computer player out of slot SLOT; it plays from the next match on",
     &OperatorConsole::Computer},
    {"quit", "quit", ConsoleArgument::None,
     "the clean stop: writes the statistics, saves the log and the replay, exits with status 0 (as SIGINT and "
     "SIGTERM do)",
     &OperatorConsole::Quit},
};

// The header declares Table without a size, so the conversion to a span has to stand here, after
// the definition that gives the size.
std::span<const ConsoleCommand> OperatorConsole::Commands() { return Table; }

std::string ConsoleHelp() {
  std::string line = "commands:";
  for (const ConsoleCommand& c : OperatorConsole::Commands()) {
    // Only the first row finds the colon of "commands:" at the end and gets a plain blank; later
    // ones get a bar, as in "commands: status | kick SLOT | ban ADDRESS".
    line += line.back() == ':' ? " " : " | ";
    line += c.usage;
  }
  return line;
}

// Splits the line at its first blank or tab and looks the name up by exact, case-sensitive
// comparison. An empty line, an unknown name and an argument of the wrong shape all end at the
// help line, so the caller has something to send in each case.
std::string OperatorConsole::Execute(std::string_view line, std::string_view from) {
  line = Trimmed(line);
  const size_t blank = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, blank);
  // Blanks between name and argument are dropped here, so the handlers can compare and parse the
  // argument directly.
  const std::string_view argument = blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank));
  for (const ConsoleCommand& c : Table) {
    if (c.name != name) continue;
    // With "kick 3 4" the argument is "3 4"; a Word may hold no blank, so Kick is not called. Rest
    // accepts anything, which leaves Password and Computer to check their own text.
    const bool fits = c.argument == ConsoleArgument::None   ? argument.empty()
                      : c.argument == ConsoleArgument::Word ? !argument.empty() &&
                                                                  argument.find_first_of(" \t") == std::string_view::npos
                                                            : true;
    if (!fits) break;
    return (this->*c.run)(argument, std::string(from));
  }
  return ConsoleHelp() + "\n";
}

// Closes one slot's connection. A number out of range gets the help line, while a valid slot
// without a connection is named as empty.
std::string OperatorConsole::Kick(std::string_view argument, const std::string& from) {
  const std::optional<int32_t> slot = SlotNumber(argument);
  if (!slot) return ConsoleHelp() + "\n";
  if (session_.game.SlotSockets[*slot] < 0) return "slot " + std::to_string(*slot) + " is empty\n";
  // Name and address are collected before Disconnect, while the connection is still listed; the
  // log entry and the answer both need them.
  const std::string name = Utf8FromCp1251(session_.roster.names[*slot]);
  std::string address;
  for (const ConnectionInfo& c : session_.Connections()) {
    if (c.slot == *slot) address = c.address;
  }
  events_.Write("kick", {{"slot", *slot}, {"name", name}, {"address", address}, {"from", from}});
  session_.Disconnect(*slot, "kicked");
  return "kicked slot " + std::to_string(*slot) + " " + QuotedText(name) + "\n";
}

std::string OperatorConsole::Ban(std::string_view address, const std::string& from) {
  return ChangeBans(true, address, from);
}

std::string OperatorConsole::Unban(std::string_view address, const std::string& from) {
  return ChangeBans(false, address, from);
}

// Shared by ban and unban. The canonical form of the address is what is stored, logged and shown,
// whatever spelling was typed. Only a change that was really made gets past the switch, so a
// failed read or write is neither logged nor closes a connection.
std::string OperatorConsole::ChangeBans(bool ban, std::string_view address, const std::string& from) {
  const std::optional<std::string> entry = CanonicalBanEntry(address);
  if (!entry) return ConsoleHelp() + "\n";
  const BanList::Change change = ban ? bans_.Add(*entry) : bans_.Remove(*entry);
  switch (change) {
    case BanList::Change::Invalid:
      return ConsoleHelp() + "\n";
    case BanList::Change::Unreadable:
      return "cannot read the ban list " + bans_.Path() + "; nothing changed\n";
    case BanList::Change::WriteFailed:
      return "cannot write the ban list " + bans_.Path() + "; nothing changed\n";
    case BanList::Change::Unchanged: {
      // For unban, Unchanged means the entry was not in the list, so there is nothing more to do.
      if (!ban) return *entry + " is not banned\n";
      // The file may have had it by hand since the list was read: its
      // connections go now.
      const int32_t closed = session_.DropBanned("banned");
      if (closed == 0) return *entry + " is banned already\n";
      return *entry + " is banned already (" + std::to_string(closed) + " connection" + (closed == 1 ? "" : "s") +
             " closed)\n";
    }
    case BanList::Change::Done:
      break;
  }
  events_.Write(ban ? "ban" : "unban", {{"address", *entry}, {"from", from}});
  if (!ban) return "unbanned " + *entry + "\n";
  // The entry is in the list by now, and DropBanned closes whatever the list refuses. A banned
  // network can therefore close several connections at once.
  const int32_t closed = session_.DropBanned("banned");
  return "banned " + *entry + " (" + std::to_string(closed) + " connection" + (closed == 1 ? "" : "s") +
         " closed)\n";
}

std::string OperatorConsole::Lock(std::string_view, const std::string& from) { return LockRoster(true, from); }

std::string OperatorConsole::Unlock(std::string_view, const std::string& from) { return LockRoster(false, from); }

// The form field is set before OptionsChanged, which is the session's signal that an option box
// has a new value. Locking a locked roster is no error: it runs the same steps and is logged
// again.
std::string OperatorConsole::LockRoster(bool lock, const std::string& from) {
  session_.form.noChanges = lock;
  session_.OptionsChanged();
  events_.Write(lock ? "roster_locked" : "roster_unlocked", {{"from", from}});
  return lock ? "roster locked\n" : "roster unlocked\n";
}

std::string OperatorConsole::Restart(std::string_view, const std::string&) {
  // Asked before GameRunning, so that a second restart gets this answer whatever state the game is
  // in meanwhile.
  if (session_.Restarting()) return "a restart is under way\n";
  if (!session_.game.GameRunning) return "no game is running\n";
  // Set before N2Click, because the session uses it as the reason it logs for the coming restart.
  session_.restartReason = "operator";
  session_.N2Click(true);
  return "restarted\n";
}

// "add SIDE [SKILL]" or "remove SLOT".
std::string OperatorConsole::Computer(std::string_view argument, const std::string& from) {
  std::vector<std::string> words;
  // Splits at spaces and skips empty pieces. In "add 3  master" the words end at 3 and 5, the
  // second space gives end == at == 6 and adds nothing, and "master" runs to the size, 13. A
  // failed find returns npos, which min turns into the size; at then becomes 14 and the loop ends.
  for (size_t at = 0; at < argument.size();) {
    const size_t end = std::min(argument.find(' ', at), argument.size());
    if (end > at) words.emplace_back(argument.substr(at, end - at));
    at = end + 1;
  }
  // The word count is part of the test, so "remove" without a slot or with an extra word falls
  // through to the help line below.
  if (words.size() == 2 && words[0] == "remove") {
    const std::optional<int32_t> slot = SlotNumber(words[1]);
    if (!slot) return ConsoleHelp() + "\n";
    if (!session_.RemoveComputer(*slot)) return "slot " + words[1] + " has no computer player\n";
    events_.Write("computer", {{"action", "remove"}, {"slot", *slot}, {"from", from}});
    return "removed the computer player of slot " + words[1] + "\n";
  }
  if ((words.size() != 2 && words.size() != 3) || words[0] != "add") return ConsoleHelp() + "\n";
  int32_t side = 0;
  // The same whole-word rule as in SlotNumber: "2a" is refused although from_chars would read a 2
  // from it.
  const auto [end, error] = std::from_chars(words[1].data(), words[1].data() + words[1].size(), side);
  if (error != std::errc() || end != words[1].data() + words[1].size() || side < 1 || side > SideCount) {
    return ConsoleHelp() + "\n";
  }
  // A missing skill means Fighter, but a skill that is given and not known leaves this empty and
  // gets the help line instead of the default.
  const std::optional<ComputerSkill> skill =
      words.size() == 3 ? ParseComputerSkill(words[2]) : std::optional<ComputerSkill>(ComputerSkill::Fighter);
  if (!skill) return ConsoleHelp() + "\n";
  // A negative result covers both a full roster and a side with no start point left; nothing is
  // logged then.
  const int32_t slot = session_.AddComputer(side, *skill);
  if (slot < 0) return "no free slot for side " + words[1] + "\n";
  events_.Write("computer", {{"action", "add"}, {"slot", slot}, {"side", side}, {"from", from}});
  return "computer player in slot " + std::to_string(slot) + "\n";
}

// quit_ runs before the answer is returned, so it must ask for the stop and come back: if it ended
// the program itself, "stopping" would not reach the operator. An empty function is allowed and
// only skips the stop.
std::string OperatorConsole::Quit(std::string_view, const std::string& from) {
  events_.Write("stop", {{"reason", "quit"}, {"from", from}});
  if (quit_) quit_();
  return "stopping\n";
}

// Keeps an unfinished line between calls, since a read can end anywhere: "sta" returns nothing,
// and "tus\nqu" then returns "status" and leaves "qu" waiting. One call can return several lines,
// and text without a newline is not run.
std::vector<std::optional<std::string>> ConsoleLines::Take(std::string_view bytes) {
  std::vector<std::optional<std::string>> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    // Still inside a refused line: without a newline all these bytes belong to it and are dropped.
    // With one, only the part up to it goes, and the next line is read normally.
    if (skipping_) {
      if (end == std::string_view::npos) break;
      skipping_ = false;
    } else if (end != std::string_view::npos && partial_.size() + end <= MaxConsoleLine) {
      // The limit counts the kept part and the new part together, without the newline: 4000 bytes
      // kept and 95 more make 4095 and pass, one more is refused. A "\r" before the newline counts
      // as well.
      lines.emplace_back(partial_.append(bytes.substr(0, end)));
      partial_.clear();
    } else if (end == std::string_view::npos && partial_.size() + bytes.size() <= MaxConsoleLine) {
      partial_.append(bytes);
      break;
    } else {
      // Too long, whether its end has come or not: refused now, and the
      // rest of it up to its newline goes unread.
      lines.emplace_back(std::nullopt);
      partial_.clear();
      // Skipping goes on into the next call only if the newline has not come yet. If it is in
      // these bytes, the line is already over, and skipping would swallow the following command.
      skipping_ = end == std::string_view::npos;
      if (skipping_) break;
    }
    // Each branch that found no newline has left the loop, so end is a real position here and end
    // + 1 cannot wrap around.
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

// Loads what must be in force before players connect. Each failure returns at once, and the
// password file is remembered only after it was read without error.
std::string OperatorConsole::Start(const std::string& passwordFile, const std::string& keyPath) {
  bool readable = true;
  const std::vector<int> ignored = bans_.Load(&readable);
  if (!readable) {
    return "cannot read the ban list " + bans_.Path() +
           ": the server does not start without its bans (fix the file's rights, or move it away to start "
           "without bans)";
  }
  for (const int line : ignored) events_.Write("ban_list_line_ignored", {{"file", bans_.Path()}, {"line", line}});
  if (!passwordFile.empty()) {
    const KeptPassword kept = ReadKeptPassword(passwordFile, keyPath);
    if (!kept.error.empty()) return kept.error;
    // If no password has been kept yet, the session's own stays as it is.
    if (kept.present) session_.form.password = kept.password;
  }
  // An empty name is stored too, and tells Password to change the running session only.
  passwordFile_ = passwordFile;
  passwordKey_ = keyPath;
  return {};
}

std::string OperatorConsole::Password(std::string_view argument, const std::string& from) {
  // From here on "-" and no argument are the same: an empty password, which clears the old one.
  if (argument == "-") argument = {};
  const std::string password = Cp1251FromUtf8(argument);
  // The wire carries the password in the game's code page: a character it
  // lacks would become '?', and "??????" would then open the server.
  if (Utf8FromCp1251(password) != argument) {
    return "a password may have only characters of the Windows-1251 code page (Latin, Cyrillic, digits and "
           "common signs); nothing changed\n";
  }
  // Measured after the conversion, where each character is one byte, so the size is the number of
  // characters. In UTF-8 a Cyrillic letter would count twice.
  if (password.size() > PasswordCapacity) {
    return "a password has at most " + std::to_string(PasswordCapacity) + " characters\n";
  }
  // The file is written before the session changes. If that fails, the old password stays in
  // force, and the running server and its next start do not disagree.
  if (!passwordFile_.empty()) {
    if (const std::string error = KeepPassword(passwordFile_, passwordKey_, password); !error.empty()) {
      return error + "; nothing changed\n";
    }
  }
  session_.form.password = password;
  events_.Write("password_changed", {{"from", from}});
  std::string answer = password.empty() ? "password cleared" : "password changed";
  if (!passwordFile_.empty()) answer += ", kept in " + passwordFile_ + " for the next start";
  return answer + "\n";
}

std::string OperatorConsole::ListBans(std::string_view, const std::string&) {
  std::string out;
  for (const std::string& entry : bans_.Entries()) out += entry + "\n";
  const size_t count = bans_.Entries().size();
  out += std::to_string(count) + (count == 1 ? " entry" : " entries");
  if (!bans_.Path().empty()) out += " in " + bans_.Path();
  return out + "\n";
}

// Replaces the list from its file while the server runs. Unlike at Start, an unreadable file is no
// reason to stop: the earlier entries stay, and no connection is closed.
std::string OperatorConsole::Reload(std::string_view, const std::string& from) {
  bool readable = true;
  const std::vector<int> ignored = bans_.Load(&readable);
  if (!readable) {
    return "cannot read the ban list " + bans_.Path() + "; the " + std::to_string(bans_.Entries().size()) +
           " entries read before stay\n";
  }
  for (const int line : ignored) events_.Write("ban_list_line_ignored", {{"file", bans_.Path()}, {"line", line}});
  const int32_t entries = static_cast<int32_t>(bans_.Entries().size());
  events_.Write("ban_list_reloaded", {{"entries", entries}, {"from", from}});
  // Done after the load, so connections are judged by the new list. Lines that were ignored ban
  // nobody, which is why the answer names them.
  const int32_t closed = session_.DropBanned("banned");
  std::string out = "reloaded " + bans_.Path() + ": " + std::to_string(entries) + (entries == 1 ? " entry" : " entries");
  for (const int line : ignored) out += ", line " + std::to_string(line) + " ignored";
  return out + ", " + std::to_string(closed) + " connection" + (closed == 1 ? "" : "s") + " closed\n";
}

std::string OperatorConsole::Status(std::string_view, const std::string&) {
  Game& g = session_.game;
  const TMazeMaps* map = CurrentMap(g);
  const TMazeLevel* level = CurrentLevel(g);
  std::string out = "campaign " + QuotedText(QFileInfo(QString::fromStdString(g.CampaignPath)).fileName().toStdString());
  out += " map " + Quoted(map != nullptr ? map->name : std::string());
  out += " level " + Quoted(level != nullptr ? level->name : std::string());
  out += " tick " + std::to_string(g.TickCount);
  if (!g.GameRunning) {
    out += " (no game running)";
  } else if (g.MatchTicks > 0) {
    // Countdown is in ticks and Speed in milliseconds per tick: 1200 ticks at 70 ms are 84000 ms,
    // shown as 1:24. The product is made in 64 bits so that a long match does not overflow it.
    out += " time left " + Duration(static_cast<int64_t>(g.machine.Countdown) * g.machine.Speed / 1000);
  } else {
    out += " no time limit";
  }
  out += "\n";
  const int64_t now = QDateTime::currentMSecsSinceEpoch();
  int32_t count = 0;
  for (const ConnectionInfo& c : session_.Connections()) {
    const std::string since = Duration((now - c.connectedAtMs) / 1000);
    // A connection that has not taken a slot has -1, which must not index the roster, so it gets
    // its own line and is left out of the count of slots taken.
    if (c.slot < 0) {
      out += "connection " + std::to_string(c.id) + " without a slot, address " + c.address + ", connected " + since +
             "\n";
      continue;
    }
    count += 1;
    out += "slot " + std::to_string(c.slot) + " " + Quoted(session_.roster.names[c.slot]) + " side " +
           std::to_string(session_.roster.sides[c.slot]);
    out += LevelOfSlot(g, c.slot);
    out += ", address " + c.address + ", connected " + since + "\n";
  }
  out += std::to_string(count) + " of " + std::to_string(MaxSlots) + " slots taken\n";
  return out;
}

bool OperatorConsole::ListenOnStdin() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return false;
  // A regular file and /dev/null always count as readable, so a notifier on one would fire without
  // end; false is returned before it is made.
  if (!::isatty(STDIN_FILENO) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return false;
  // Reading the terminal from the background fails instead of stopping the
  // server (the check in ReadStdin keeps it from trying).
  if (::isatty(STDIN_FILENO)) std::signal(SIGTTIN, SIG_IGN);
  stdinNotifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(stdinNotifier_, &QSocketNotifier::activated, [this] { ReadStdin(); });
  return true;
}

void OperatorConsole::ReadStdin() {
  // A server started in the background of a shell must not take the lines
  // typed for the shell, nor be stopped for reading the terminal: it
  // listens again a second later, and reads once it is in the foreground.
  if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) {
    // The unread input keeps the descriptor readable, so an enabled notifier would fire again at
    // once and keep the event loop busy.
    stdinNotifier_->setEnabled(false);
    QTimer::singleShot(1000, stdinNotifier_, [notifier = stdinNotifier_] { notifier->setEnabled(true); });
    return;
  }
  char chunk[1024];
  // One read for each signal is enough: the notifier fires again while bytes remain, and the
  // session's sockets and timers get their turn in between. The check above has to come first,
  // because a read takes bytes from whoever shares the terminal.
  const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The other end is gone: the server goes on without a console there.
    stdinNotifier_->setEnabled(false);
    return;
  }
  Answer(stdinLines_, std::string_view(chunk, static_cast<size_t>(n)), "stdin", [](const std::string& answer) {
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    // Into a pipe stdout is buffered by blocks, and a short answer would wait there until much
    // more had been written.
    std::fflush(stdout);
  });
}

void OperatorConsole::Answer(ConsoleLines& lines, std::string_view bytes, std::string_view from,
                             const std::function<void(const std::string&)>& send) {
  // Lines run one after another, each answered before the next is run, so answers keep the order
  // of the commands. The refusal text has no newline of its own and gets one here, as Execute's
  // answers already have.
  for (const std::optional<std::string>& line : lines.Take(bytes)) {
    send(line ? Execute(*line, from) : std::string(ConsoleLineTooLong) + "\n");
  }
}

std::string OperatorConsole::ListenOnControl(const std::string& path) {
  if (std::string problem = ControlPathProblem(path); !problem.empty()) return problem;
  const QString name = QString::fromStdString(path);
  if (QFileInfo::exists(name)) {
    QLocalSocket probe;
    probe.connectToServer(name);
    // A server that is alive accepts within the half second and keeps its socket. A file left by
    // one that has ended refuses the connection, and the code goes on to replace it.
    if (probe.waitForConnected(500)) return "another server answers on " + path;
    struct stat st {};
    // removeServer deletes the file at the path, so a mistyped path to an ordinary file must be
    // caught first. lstat looks at a symbolic link itself, which is therefore refused too.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) return path + " exists and is not a socket";
    QLocalServer::removeServer(name);
  }
  control_ = std::make_unique<QLocalServer>();
  // The socket is made in a private folder, given the owner's rights only and
  // then moved into place: nobody else can open it, not even for a moment.
  control_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!control_->listen(name)) {
    std::string why = control_->errorString().toStdString();
    control_.reset();
    return "cannot listen on " + path + ": " + why;
  }
  struct stat st {};
  // Checks the rights the file really got: 0600 passes, while 0660 leaves group bits and is
  // refused. A failed stat counts as a refusal. newConnection is connected only after this, so no
  // command is taken from a socket that did not pass.
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    control_.reset();
    return "the control socket " + path + " would be open to other users";
  }
  QObject::connect(control_.get(), &QLocalServer::newConnection, [this] { AcceptControl(); });
  return {};
}

void OperatorConsole::AcceptControl() {
  // One signal may stand for several waiting connections, so the queue is emptied until it gives
  // null.
  while (QLocalSocket* socket = control_->nextPendingConnection()) {
    // The socket's rights keep other users out; the peer's credentials are
    // checked as well, in case the folder or the rights were changed later.
    if (PeerUid(socket->socketDescriptor()) != static_cast<int64_t>(::getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Null once the socket is deleted. The answer callback tests it each time, because a command
    // may have side effects between two answers.
    QPointer<QLocalSocket> guard(socket);
    // Each connection has its own line buffer, so halves of lines from two clients do not mix. The
    // handler holds it, and it goes when the socket does.
    auto lines = std::make_shared<ConsoleLines>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, guard, lines] {
      // Whatever has arrived, however long: the lines cut it, and drop a
      // line that is too long without keeping it.
      const QByteArray bytes = guard->readAll();
      Answer(*lines, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), "control",
             [guard](const std::string& answer) {
               if (!guard) return;
               guard->write(answer.data(), static_cast<qint64>(answer.size()));
               // Sends what it can now instead of waiting for the event loop, which matters for
               // `quit`, after which the loop may not run again.
               guard->flush();
             });
    });
  }
}

}  // namespace quorvex
