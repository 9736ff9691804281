#include "net/event_log.h"

#include <QDateTime>

namespace quorvex {
namespace {

// A text as a JSON string (quotes included). Bytes of 0x80 and above pass
// as they are: the fields are UTF-8 already.
void AppendQuoted(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\u00";
          out += hex[u >> 4];
          out += hex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::optional<EventLogFormat> ParseEventLogFormat(std::string_view name) {
  if (name == "text") return EventLogFormat::Text;
  if (name == "json") return EventLogFormat::Json;
  return std::nullopt;
}

std::string EventLine(EventLogFormat format, std::string_view time, std::string_view event,
                      const std::vector<EventField>& fields) {
  std::string line;
  if (format == EventLogFormat::Json) {
    line += "{\"time\":";
    AppendQuoted(line, time);
    line += ",\"event\":";
    AppendQuoted(line, event);
    for (const EventField& f : fields) {
      line += ',';
      AppendQuoted(line, f.name);
      line += ':';
      if (const auto* number = std::get_if<int64_t>(&f.value)) {
        line += std::to_string(*number);
      } else {
        AppendQuoted(line, std::get<std::string>(f.value));
      }
    }
    line += '}';
    return line;
  }
  // Text: numbers bare, texts always quoted, so that a name with blanks or
  // an equals sign cannot pass for another field.
  line += time;
  line += ' ';
  line += event;
  for (const EventField& f : fields) {
    line += ' ';
    line += f.name;
    line += '=';
    if (const auto* number = std::get_if<int64_t>(&f.value)) {
      line += std::to_string(*number);
    } else {
      AppendQuoted(line, std::get<std::string>(f.value));
    }
  }
  return line;
}

std::string UtcTimestamp() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

EventLog::EventLog(std::FILE* out, EventLogFormat format, std::function<std::string()> clock)
    : out_(out), format_(format), clock_(std::move(clock)) {}

void EventLog::Write(std::string_view event, std::initializer_list<EventField> fields) {
  Write(event, std::vector<EventField>(fields));
}

void EventLog::Write(std::string_view event, const std::vector<EventField>& fields) {
  if (out_ == nullptr) return;
  const std::string line = EventLine(format_, clock_(), event, fields) + "\n";
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace quorvex
