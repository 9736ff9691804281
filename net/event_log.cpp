/*
 * Formats events as text or JSON lines and limits how many lines about connections one address may
 * cause. Write finds the address's key, settles any finished minutes, and then either emits the
 * line or counts it in limits_. The counts come out as summary lines through the next Write, the
 * timer or the destructor. connectionKeys_ lets later lines that carry only a connection number
 * count against the right address. None of this state is locked, so a log must be used from one
 * thread.
 */
#include "net/event_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "net/ban_list.h"

namespace quorvex {
namespace {

// At most this many connections are remembered with their address; the
// oldest go first (a connection that old has long had its lines).
constexpr size_t MaxRememberedConnections = 65536;

void AppendQuoted(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  const auto escape = [&](unsigned code) {
    out += "\\u00";
    out += hex[code >> 4];
    out += hex[code & 15];
  };
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // char may be signed, and then bytes from 0x80 up would be negative and pass as control
    // characters below 0x20.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          escape(u);
        } else if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
          // U+0080..U+009F: a terminal may take U+009B as the start of an
          // escape sequence, as it takes ESC [.
          escape(static_cast<unsigned char>(text[++i]));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// What the limit counts a peer's address as: an IPv4 address itself, an
// IPv6 one as its /64.
std::string AddressKey(const std::string& address) {
  // Drops an IPv6 zone: fe80::1%eth0 becomes fe80::1. Without a percent sign, find gives npos and
  // the whole text stays.
  const std::string bare = address.substr(0, address.find('%'));
  std::optional<BanNetwork> network = ParseBanNetwork(bare);
  // Text that is no address is its own key. An empty one becomes "?", because Write takes an empty
  // key to mean that no limit applies.
  if (!network) return address.empty() ? std::string("?") : address;
  const bool v4 = BanEntryText(*network).find(':') == std::string::npos;
  if (!v4) {
    network->prefix = 64;
    network = ParseBanNetwork(BanEntryText(*network));
  }
  return network ? BanEntryText(*network) : address;
}

// The first field with the name decides; if it holds a number the result is null. The pointer
// leads into fields and is valid only as long as they are.
const std::string* TextField(const std::vector<EventField>& fields, std::string_view name) {
  for (const EventField& f : fields) {
    if (f.name == name) return std::get_if<std::string>(&f.value);
  }
  return nullptr;
}

const int64_t* NumberField(const std::vector<EventField>& fields, std::string_view name) {
  for (const EventField& f : fields) {
    if (f.name == name) return std::get_if<int64_t>(&f.value);
  }
  return nullptr;
}

void WriteLine(std::FILE* out, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

// The starting level also serves for a type the switch does not list. Qt aborts after a fatal
// message's handler returns, so the flush in WriteLine matters here.
void QtMessageAsJson(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const char* level = "warning";
  switch (type) {
    case QtDebugMsg: level = "debug"; break;
    case QtInfoMsg: level = "info"; break;
    case QtWarningMsg: level = "warning"; break;
    case QtCriticalMsg: level = "critical"; break;
    case QtFatalMsg: level = "fatal"; break;
  }
  WriteLine(stderr, EventLine(EventLogFormat::Json, UtcTimestamp(), "qt_message",
                              {{"level", level}, {"message", message.toStdString()}}));
}

}  // namespace

// The match is exact, so "JSON" gives nullopt.
std::optional<EventLogFormat> ParseEventLogFormat(std::string_view name) {
  if (name == "text") return EventLogFormat::Text;
  if (name == "json") return EventLogFormat::Json;
  return std::nullopt;
}

std::string QuotedText(std::string_view utf8) {
  std::string out;
  AppendQuoted(out, utf8);
  return out;
}

// Fields keep their order and names are not checked for duplicates, so a field called time or
// event would repeat a JSON key. In the text format event and field names are written bare and
// must contain no blanks or equals signs.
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

// The value counts from an arbitrary reference point, so only differences between two readings
// mean anything.
int64_t SteadyMilliseconds() {
  QElapsedTimer timer;
  timer.start();
  return timer.msecsSinceReference();
}

EventLog::EventLog(std::FILE* out, EventLogFormat format, std::function<std::string()> clock,
                   std::function<int64_t()> steadyMs)
    : out_(out), format_(format), clock_(std::move(clock)), steadyMs_(std::move(steadyMs)) {}

// With a null out_, Write returns before it fills limits_, so no summary is written to a null
// stream here.
EventLog::~EventLog() {
  if (!limits_.empty()) WriteSummaries(steadyMs_(), true);
}

void EventLog::Write(std::string_view event, std::initializer_list<EventField> fields) {
  Write(event, std::vector<EventField>(fields));
}

void EventLog::Write(std::string_view event, const std::vector<EventField>& fields) {
  if (out_ == nullptr) return;
  // The key is taken before a disconnection forgets its connection, so that this last line still
  // counts against the address.
  const std::string key = LimitKey(fields);
  if (event == "disconnection") {
    if (const int64_t* connection = NumberField(fields, "connection")) connectionKeys_.erase(*connection);
  }
  const int64_t now = steadyMs_();
  // Finished minutes are settled first: their summary precedes the new line, and the address then
  // starts a fresh minute below.
  WriteSummaries(now, false);
  if (key.empty()) {
    Emit(event, fields);
    return;
  }
  auto [it, fresh] = limits_.try_emplace(key);
  AddressLimit& limit = it->second;
  if (fresh) {
    limit.since = now;
    nextDue_ = std::min(nextDue_, now + ConnectionLinesWindowMs);
  }
  // With 150 lines in one minute, the first 100 are written and the other 50 only counted.
  if (limit.written >= ConnectionLinesPerMinute) {
    limit.suppressed += 1;
    ArmTimer(now);
    return;
  }
  limit.written += 1;
  Emit(event, fields);
}

void EventLog::Emit(std::string_view event, const std::vector<EventField>& fields) {
  WriteLine(out_, EventLine(format_, clock_(), event, fields));
}

std::string EventLog::LimitKey(const std::vector<EventField>& fields) {
  const int64_t* connection = NumberField(fields, "connection");
  if (connection == nullptr) return {};
  if (const std::string* address = TextField(fields, "address")) {
    std::string key = AddressKey(*address);
    connectionKeys_[*connection] = key;
    // Drops the lowest connection number, which is the oldest if numbers ascend. key is a separate
    // copy, so the return value is unaffected.
    if (connectionKeys_.size() > MaxRememberedConnections) connectionKeys_.erase(connectionKeys_.begin());
    return key;
  }
  const auto known = connectionKeys_.find(*connection);
  return known != connectionKeys_.end() ? known->second : std::string();
}

void EventLog::WriteDueSummaries() { WriteSummaries(steadyMs_(), false); }

void EventLog::WriteSummaries(int64_t now, bool all) {
  if (!all && now < nextDue_) return;
  // Rebuilt in the loop from the minutes that are kept; it stays at the maximum when none are
  // left.
  nextDue_ = std::numeric_limits<int64_t>::max();
  for (auto it = limits_.begin(); it != limits_.end();) {
    const AddressLimit& limit = it->second;
    // A minute begun at 1000 is kept at 60999 and closed at 61000.
    if (!all && now - limit.since < ConnectionLinesWindowMs) {
      nextDue_ = std::min(nextDue_, limit.since + ConnectionLinesWindowMs);
      ++it;
      continue;
    }
    if (limit.suppressed > 0) {
      // The length is capped at the window and never 0: a summary written 75 seconds late in the
      // day of its window says 60, one at a stop after 500 ms says 1.
      const int64_t seconds = std::max<int64_t>(1, std::min(now - limit.since, ConnectionLinesWindowMs) / 1000);
      Emit("events_suppressed", {{"address", it->first}, {"count", limit.suppressed}, {"seconds", seconds}});
    }
    // Addresses with nothing suppressed are removed too, without a line, which keeps the map from
    // growing.
    it = limits_.erase(it);
  }
}

void EventLog::ArmTimer(int64_t now) {
  // Without an application object no timer can run, and the counts wait for the next Write or the
  // destructor.
  if (QCoreApplication::instance() == nullptr || (timer_ && timer_->isActive())) return;
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      const int64_t at = steadyMs_();
      WriteSummaries(at, false);
      // The single-shot timer is already inactive in its own handler, so it can be set again for
      // other addresses, or for the remainder if it fired slightly early.
      ArmTimer(at);
    });
  }
  int64_t due = -1;
  for (const auto& [key, limit] : limits_) {
    if (limit.suppressed > 0 && (due < 0 || limit.since + ConnectionLinesWindowMs < due)) {
      due = limit.since + ConnectionLinesWindowMs;
    }
  }
  if (due < 0) return;
  // An overdue minute gives a delay of 0, and the upper bound keeps the value within an int.
  timer_->start(static_cast<int>(std::clamp<int64_t>(due - now, 0, ConnectionLinesWindowMs)));
}

void WriteQtMessagesAsJson() { qInstallMessageHandler(QtMessageAsJson); }

void PrintToOperator(EventLogFormat format, std::string_view level, std::string_view line) {
  if (format == EventLogFormat::Json) {
    // The prefix is 9 characters long, counting the colon and the blank.
    if (line.starts_with("quorvex: ")) line.remove_prefix(9);
    WriteLine(stderr, EventLine(format, UtcTimestamp(), level, {{"message", std::string(line)}}));
  } else {
    WriteLine(stderr, std::string(line));
  }
}

void PrintServerError(EventLogFormat format, std::string_view text) {
  PrintToOperator(format, "error", "quorvex: " + std::string(text));
}

}  // namespace quorvex
