// The dedicated server's event log: one line per thing an operator wants to
// know (listening, connections, hellos, disconnections, starts, restarts,
// map changes, the console's kicks and bans), each with a UTC timestamp.
// As text for a person at a terminal, or as JSON lines for journald and log
// collectors:
//   2026-12-15T14:53:14.123Z hello_accepted slot=3 name="Bob" side=2
//   {"time":"2026-12-15T14:53:14.123Z","event":"hello_accepted","slot":3,"name":"Bob","side":2}
// Texts in the fields are UTF-8. The log never holds a password.
//
// Lines about a peer's connection (those with a "connection" field) are
// limited per address: a peer that connects again and again, or an address
// that is banned and keeps trying, would otherwise write lines as fast as it
// can connect, and a journal that limits a service's lines would then drop
// the events that matter with them. Each address (an IPv6 one with its /64,
// which one machine usually holds whole) may write ConnectionLinesPerMinute
// such lines in a minute from its first; the rest are counted, and when the
// minute is over one line says how many there were:
//   2026-12-15T14:54:14.123Z events_suppressed address="203.0.113.9" count=38211 seconds=60
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QTimer;

namespace quorvex {

enum class EventLogFormat { Text, Json };

// "text" or "json"; nullopt for anything else.
std::optional<EventLogFormat> ParseEventLogFormat(std::string_view name);

struct EventField {
  std::string name;
  std::variant<int64_t, std::string> value;

  EventField(std::string n, int64_t v) : name(std::move(n)), value(v) {}
  EventField(std::string n, int32_t v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  EventField(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  EventField(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
};

// A UTF-8 text in double quotes with every character that could end the
// line, fake a field or reach a terminal as a control escaped the JSON way:
// " \ as \" \\, line ends and tabs as \n \r \t, other C0 and C1 controls
// and DEL as \u00XX. The event log quotes its texts so, and the console the
// names it prints.
std::string QuotedText(std::string_view utf8);

// One line of the log, without its line end. time is the timestamp's text.
std::string EventLine(EventLogFormat format, std::string_view time, std::string_view event,
                      const std::vector<EventField>& fields);

// Now in UTC as 2026-12-15T14:53:14.123Z.
std::string UtcTimestamp();
// Milliseconds of a clock that only goes forward (not the wall clock, which
// an administrator or NTP may set back).
int64_t SteadyMilliseconds();

// How many lines about connections one address may write in a minute.
inline constexpr int32_t ConnectionLinesPerMinute = 100;
inline constexpr int64_t ConnectionLinesWindowMs = 60 * 1000;

class EventLog {
 public:
  // out is not owned and must outlive the log (stderr for the server).
  // clock gives the timestamps, steadyMs the time the limit per address
  // counts in (a test fixes both).
  explicit EventLog(std::FILE* out, EventLogFormat format = EventLogFormat::Text,
                    std::function<std::string()> clock = UtcTimestamp,
                    std::function<int64_t()> steadyMs = SteadyMilliseconds);
  // Writes the summaries still owed: nothing counted is lost at a stop.
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Writes and flushes one line: a service manager that reads the server's
  // standard error sees each event as it happens.
  void Write(std::string_view event, std::initializer_list<EventField> fields = {});
  void Write(std::string_view event, const std::vector<EventField>& fields);

  // Writes the summary of every address whose minute is over. The log calls
  // it itself at the next line and, where an event loop runs, on a timer.
  void WriteDueSummaries();

  EventLogFormat format() const { return format_; }

 private:
  struct AddressLimit {
    int64_t since = 0;        // the start of the address's minute
    int32_t written = 0;      // lines written in it
    int64_t suppressed = 0;   // lines counted instead
  };

  void Emit(std::string_view event, const std::vector<EventField>& fields);
  // The address a line about a connection counts against; empty when it is
  // no such line (or its connection was never seen with an address).
  std::string LimitKey(const std::vector<EventField>& fields);
  void WriteSummaries(int64_t now, bool all);
  void ArmTimer(int64_t now);

  std::FILE* out_;
  EventLogFormat format_;
  std::function<std::string()> clock_;
  std::function<int64_t()> steadyMs_;
  std::map<std::string, AddressLimit> limits_;
  // The earliest end of a minute in limits_: no summary is due before it.
  int64_t nextDue_ = INT64_MAX;
  std::map<int64_t, std::string> connectionKeys_;  // connection -> its address's key
  std::unique_ptr<QTimer> timer_;
};

// With the JSON format, Qt's own warnings must not break the stream of JSON
// lines on standard error: from this call on, every message of Qt goes there
// as {"time":...,"event":"qt_message","level":"warning","message":...}.
void WriteQtMessagesAsJson();

// A line on standard error that is no event (why the server does not start,
// a missing file): `line` as it is in the text format; in the JSON one
// {"time":...,"event":LEVEL,"message":...} with the line's "quorvex: " left
// out. level: "error" or "warning".
void PrintToOperator(EventLogFormat format, std::string_view level, std::string_view line);
// PrintToOperator(format, "error", "quorvex: " + text).
void PrintServerError(EventLogFormat format, std::string_view text);

}  // namespace quorvex
