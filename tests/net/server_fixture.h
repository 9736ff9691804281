// A dedicated server of ours in the test's process: the open room campaign in
// a folder of its own, the server's event log (JSON lines) in a file, its ban
// list and its console, and clients of ours joined to it over loopback. The
// console's and the guards' tests both stand on it.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ban_list.h"
#include "net/event_log.h"
#include "net/operator_console.h"
#include "tests/net/net_fixture.h"

namespace quorvex::nettest {

class ServerFixture : public ::testing::Test {
 protected:
  // With a clock of its own, the event log's limit per address counts in
  // steadyNow, which the test moves; else in real time.
  void OpenFolder(bool ownClock) {
    EnsureApp();
    dir.Write("map/room.mmc", OpenRoomCampaign());
    logFile = std::tmpfile();
    ASSERT_NE(logFile, nullptr);
    const auto stamp = [] { return std::string("T"); };
    events = ownClock ? std::make_unique<EventLog>(logFile, EventLogFormat::Json, stamp, [this] { return steadyNow; })
                      : std::make_unique<EventLog>(logFile, EventLogFormat::Json, stamp);
    bans = std::make_unique<BanList>(dir.PathOf("bans.txt"));
  }
  void TearDown() override {
    console.reset();
    clients.clear();
    server.reset();
    events.reset();  // it may still write what it counted
    if (logFile != nullptr) std::fclose(logFile);
    logFile = nullptr;
  }

  // A dedicated server of the open room on any free port, its timers stepped
  // by the test, with its event log, ban list and console; quit is what the
  // console's `quit` does. A server started before is replaced.
  Session& StartServer(SessionOptions options, std::function<void()> quit = [] {}) {
    options.port = 0;
    options.manualTimers = true;
    console.reset();
    server.reset();
    serverGame = std::make_unique<Game>(test::ShippedCatalogue(), serverView);
    server = std::make_unique<Session>(*serverGame, serverView, options);
    server->game.GameDir = dir.Path();
    server->game.ExeDigest = TestExeDigest();
    server->events = events.get();
    server->bans = bans.get();
    server->OpenCampaign(dir.PathOf("map/room.mmc"));
    console = std::make_unique<OperatorConsole>(*server, *events, *bans, std::move(quit));
    return *server;
  }

  Instance& Join(const std::string& name, int side = 1) {
    auto c = std::make_unique<Instance>(dir.Path(), dir.PathOf("map/room.mmc"), SessionOptions{}, name);
    (*c)->form.side = side;
    c->Join(*server);
    clients.push_back(std::move(c));
    return *clients.back();
  }

  // The event lines written so far, parsed.
  std::vector<QJsonObject> Events() {
    std::fflush(logFile);
    std::rewind(logFile);
    std::vector<QJsonObject> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, logFile) != nullptr) {
      QJsonParseError error{};
      const QJsonDocument document = QJsonDocument::fromJson(QByteArray(buffer), &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << buffer;
      lines.push_back(document.object());
    }
    std::fseek(logFile, 0, SEEK_END);
    return lines;
  }
  std::vector<QJsonObject> EventsNamed(const char* name) {
    std::vector<QJsonObject> found;
    for (const QJsonObject& o : Events()) {
      if (o.value("event").toString() == QLatin1String(name)) found.push_back(o);
    }
    return found;
  }
  std::string RawLog() {
    std::fflush(logFile);
    std::rewind(logFile);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, logFile)) > 0) text.append(buffer, n);
    std::fseek(logFile, 0, SEEK_END);
    return text;
  }

  test::TempGameDir dir;
  std::FILE* logFile = nullptr;
  std::unique_ptr<EventLog> events;
  std::unique_ptr<BanList> bans;
  HeadlessView serverView;
  std::unique_ptr<Game> serverGame;  // the server's game, its host serverView
  std::unique_ptr<Session> server;
  std::unique_ptr<OperatorConsole> console;
  std::vector<std::unique_ptr<Instance>> clients;
  int64_t steadyNow = 0;
};

}  // namespace quorvex::nettest
