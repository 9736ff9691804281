// The event log's quoting and its limit on lines per address.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/event_log.h"

namespace quorvex {
namespace {

TEST(EventLog, QuotedTextEscapesWhatCouldFakeALineOrReachTheTerminal) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Bob", "\"Bob\""},
      {"Игрок", "\"Игрок\""},
      {"a\nslot 9 \"Admin\"", "\"a\\nslot 9 \\\"Admin\\\"\""},
      {"\x1b[2J\x1b]0;owned\x07", "\"\\u001b[2J\\u001b]0;owned\\u0007\""},
      {"x\r\ty\\", "\"x\\r\\ty\\\\\""},
      {"\x7f", "\"\\u007f\""},
      {"\xc2\x9b" "2J", "\"\\u009b2J\""},        // CSI as one character
      {"\xc2\x85", "\"\\u0085\""},               // NEL: a line end to some
      {"\xc2\xa0\xc2\xbb", "\"\xc2\xa0\xc2\xbb\""},  // no-break space, » pass
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(QuotedText(text), quoted) << text;
}

// A log on a temporary file whose clocks the test sets.
class LimitedLog : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    log = std::make_unique<EventLog>(
        file, EventLogFormat::Text, [] { return std::string("T"); }, [this] { return now; });
  }
  void TearDown() override {
    log.reset();
    std::fclose(file);
  }
  std::vector<std::string> Lines() {
    std::fflush(file);
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    std::fseek(file, 0, SEEK_END);
    return lines;
  }
  size_t Count(const std::string& part) {
    size_t n = 0;
    for (const std::string& line : Lines()) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // A connection that is refused at once, as from a banned address: two
  // lines.
  void Attempt(int64_t connection, const std::string& address) {
    log->Write("connection", {{"connection", connection}, {"address", address}});
    log->Write("disconnection", {{"connection", connection}, {"address", address}, {"reason", "banned"}});
  }

  std::FILE* file = nullptr;
  int64_t now = 5000;
  std::unique_ptr<EventLog> log;
};

TEST_F(LimitedLog, AStormFromOneAddressWritesItsShareAndASummary) {
  int64_t connection = 1;
  for (int i = 0; i < 300; ++i) {
    Attempt(connection++, "203.0.113.9");
    now += 100;  // 30 s in all
    if (i % 50 == 0) {
      // Others go on being heard, and so does everything not about a
      // connection.
      Attempt(connection++, "198.51.100.7");
      log->Write("ban", {{"address", "192.0.2.1"}, {"from", "stdin"}});
    }
  }
  EXPECT_EQ(Count("address=\"203.0.113.9\""), static_cast<size_t>(ConnectionLinesPerMinute));
  EXPECT_EQ(Count("address=\"198.51.100.7\""), 12u);  // 6 tries of 2 lines
  EXPECT_EQ(Count(" ban "), 6u);
  EXPECT_EQ(Count("events_suppressed"), 0u);  // the minute is not over

  // A line of a connection that gives no address counts against the address
  // its connection came from.
  log->Write("connection", {{"connection", 900}, {"address", "203.0.113.9"}});
  log->Write("hello_accepted", {{"connection", 900}, {"slot", 0}, {"name", "Eve"}});
  log->Write("connection", {{"connection", 901}, {"address", "198.51.100.7"}});
  log->Write("hello_accepted", {{"connection", 901}, {"slot", 1}, {"name", "Bob"}});
  EXPECT_EQ(Lines().back(), "T hello_accepted connection=901 slot=1 name=\"Bob\"");
  EXPECT_EQ(Count("hello_accepted"), 1u);

  // The minute of the address ends: the summary comes with the next line.
  now = 5000 + ConnectionLinesWindowMs;
  log->Write("start", {{"map", "Arena"}});
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "T events_suppressed address=\"203.0.113.9\" count=502 seconds=60");
  EXPECT_EQ(lines.back(), "T start map=\"Arena\"");

  // A new minute, a new share.
  Attempt(connection++, "203.0.113.9");
  EXPECT_EQ(Count("address=\"203.0.113.9\""), static_cast<size_t>(ConnectionLinesPerMinute) + 3);
}

TEST_F(LimitedLog, AnIPv6MachineIsItsSlash64) {
  int64_t connection = 1;
  for (int i = 0; i < ConnectionLinesPerMinute / 2; ++i) {
    Attempt(connection++, "2001:db8:1:2::" + std::to_string(i + 1));
  }
  Attempt(connection++, "2001:db8:1:2:ffff::1");  // the same /64: over its share
  Attempt(connection++, "2001:db8:1:3::1");       // the next /64
  EXPECT_EQ(Count("2001:db8:1:2:ffff::1"), 0u);
  EXPECT_EQ(Count("2001:db8:1:3::1"), 2u);
  // The end of the minute, with no other line to carry it: the timer's work.
  now += ConnectionLinesWindowMs;
  log->WriteDueSummaries();
  EXPECT_EQ(Lines().back(), "T events_suppressed address=\"2001:db8:1:2::/64\" count=2 seconds=60");
}

TEST_F(LimitedLog, WhatIsCountedIsWrittenAtTheEnd) {
  for (int i = 0; i < ConnectionLinesPerMinute + 7; ++i) {
    log->Write("connection", {{"connection", i + 1}, {"address", "192.0.2.44"}});
  }
  now += 1000;
  log.reset();
  EXPECT_EQ(Lines().back(), "T events_suppressed address=\"192.0.2.44\" count=7 seconds=1");
}

}  // namespace
}  // namespace quorvex
