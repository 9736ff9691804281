// The dedicated server's event log: one line per thing an operator wants to
// know (listening, connections, hellos, disconnections, starts, restarts,
// map changes, the console's kicks and bans), each with a UTC timestamp.
// As text for a person at a terminal, or as JSON lines for journald and log
// collectors:
//   2026-12-15T14:53:14.123Z hello_accepted slot=3 name="Bob" side=2
//   {"time":"2026-12-15T14:53:14.123Z","event":"hello_accepted","slot":3,"name":"Bob","side":2}
// Texts in the fields are UTF-8. The log never holds a password.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// One line of the log, without its line end. time is the timestamp's text.
std::string EventLine(EventLogFormat format, std::string_view time, std::string_view event,
                      const std::vector<EventField>& fields);

// Now in UTC as 2026-12-15T14:53:14.123Z.
std::string UtcTimestamp();

class EventLog {
 public:
  // out is not owned and must outlive the log (stderr for the server).
  // clock gives the timestamps (a test fixes it).
  explicit EventLog(std::FILE* out, EventLogFormat format = EventLogFormat::Text,
                    std::function<std::string()> clock = UtcTimestamp);

  // Writes and flushes one line: a service manager that reads the server's
  // standard error sees each event as it happens.
  void Write(std::string_view event, std::initializer_list<EventField> fields = {});
  void Write(std::string_view event, const std::vector<EventField>& fields);

  EventLogFormat format() const { return format_; }

 private:
  std::FILE* out_;
  EventLogFormat format_;
  std::function<std::string()> clock_;
};

}  // namespace quorvex
