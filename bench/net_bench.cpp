// A dedicated server (the real program, in its own process) with 16 clients
// of ours on loopback at 40 ms ticks, in an arena with monsters; every client
// moves or shoots on every tick. Counters: the server's CPU time as a
// share of one core over the measured time, ticks per second, and how many
// clients ended in step (the same tick count and world as the first). The
// clients all join within the first idle match (50 ticks) and enter together.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <unistd.h>

#include <memory>
#include <vector>

#include "core/game/world_hash.h"
#include "core/world/digest.h"
#include "core/world/records.h"
#include "core/world/text.h"
#include "net/headless_view.h"
#include "net/session.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "quorvex-bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// User plus system CPU time of process pid, in seconds.
double ProcessCpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The fields after the command name, which is in parentheses.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A walled room with 16 start points, 20 monsters and 60 pickups.
std::string ArenaCampaign() {
  std::string text = "Arena\r\nSixteen players.~\r\n#\r\nM ";
  for (int y = 1; y <= LevelHeight; ++y) {
    for (int x = 1; x <= LevelWidth; ++x) {
      text += x == 1 || y == 1 || x == LevelWidth || y == LevelHeight ? "01" : "00";
    }
  }
  text += "~\r\n";
  for (int i = 0; i < MaxSlots; ++i) {
    text += "S 0 0 " + std::to_string(3 + (i % 8) * 4) + " " + std::to_string(i < 8 ? 3 : 20) + "\r\n";
  }
  for (int i = 0; i < 20; ++i) {
    text += "O 1 " + std::to_string(i % 5) + " " + std::to_string(3 + (i * 7) % 34) + " " +
            std::to_string(6 + (i * 5) % 12) + " 0 0 0 0 0 0\r\n";
  }
  for (int i = 0; i < 60; ++i) {
    text += "O 5 " + std::to_string(i % 3) + " " + std::to_string(2 + (i * 11) % 36) + " " +
            std::to_string(5 + (i * 13) % 14) + " 1 0 0 0 0 0\r\n";
  }
  return text + "$\r\n";
}

struct Client {
  HeadlessView view;
  std::unique_ptr<Game> game;
  std::unique_ptr<Session> session;
};

void BM_DedicatedServer16Clients(benchmark::State& state) {
  EnsureApp();
  // The dedicated server program; the clients give the digest of the game
  // program it announces.
  const QString program = QString::fromStdString(test::BuiltGameDir() + "/quorvex-server");
  const QString gameProgram = QString::fromStdString(test::BuiltGameDir() + "/quorvex");
  test::TempGameDir dir;
  dir.Write("map/arena.mmc", ArenaCampaign());
  const std::string campaign = dir.PathOf("map/arena.mmc");
  for (auto _ : state) {
    QProcess server;
    server.start(program, {QString::fromStdString(campaign), QStringLiteral("100000"), QStringLiteral("50"),
                           QStringLiteral("0"), QStringLiteral("40")});
    QByteArray out;
    QRegularExpressionMatch match;
    if (!PumpUntil(
            [&] {
              out += server.readAllStandardOutput();
              match = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(out));
              return match.hasMatch();
            },
            20000)) {
      state.SkipWithError("the server did not start");
      return;
    }
    const auto port = static_cast<uint16_t>(match.captured(1).toUInt());
    const Digest exe = Md5OfFile(gameProgram.toStdString()).value_or(Digest{});

    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < MaxSlots; ++i) {
      auto c = std::make_unique<Client>();
      SessionOptions options;
      options.manualTimers = true;
      c->game = std::make_unique<Game>(test::ShippedCatalogue(), c->view);
      c->session = std::make_unique<Session>(*c->game, c->view, options);
      c->session->game.GameDir = dir.Path();
      c->session->game.ExeDigest = exe;
      c->session->form.name = "P" + std::to_string(i);
      c->session->OpenCampaign(campaign);
      c->session->SetMode(LobbyMode::Client);
      c->session->Connect("127.0.0.1", port);
      clients.push_back(std::move(c));
    }
    const bool allPlaying = PumpUntil(
        [&] {
          for (auto& c : clients) {
            if (!c->session->game.GameRunning) return false;
          }
          return true;
        },
        20000);
    if (!allPlaying) {
      for (auto& c : clients) {
        const Session& s = *c->session;
        std::fprintf(stderr, "%s running %d slot %d/%d side %d errors %zu %s\n", s.form.name.c_str(),
                     s.game.GameRunning, s.received.your_slot, s.received.slot_count,
                     s.received.sides[s.received.your_slot], c->view.errors.size(),
                     c->view.errors.empty() ? "" : Utf8FromCp1251(c->view.errors.back().second).c_str());
      }
      state.SkipWithError("the clients did not enter the game");
      return;
    }

    QRandomGenerator rng(1);
    const int32_t firstTick = clients[0]->session->game.TickCount;
    const double cpuBefore = ProcessCpuSeconds(server.processId());
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 6000) {
      for (auto& c : clients) {
        c->view.heldWord = MakeInputWord(rng.bounded(5) == 0 ? 2 : InputMoveOnly, static_cast<int>(rng.bounded(5)));
        c->session->Timer1Timer(true);
      }
      PumpUntil([] { return false; }, 40);
    }
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpu = ProcessCpuSeconds(server.processId()) - cpuBefore;
    state.SetIterationTime(seconds);

    // Let the last ticks arrive, then compare every client with the first.
    PumpUntil([] { return false; }, 200);
    int inStep = 0;
    const Game& first = clients[0]->session->game;
    for (auto& c : clients) {
      const Game& g = c->session->game;
      if (g.TickCount == first.TickCount && WorldHash(g) == WorldHash(first) && c->view.errors.empty()) ++inStep;
    }
    state.counters["server_cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["ticks_per_second"] = (first.TickCount - firstTick) / seconds;
    state.counters["clients_in_step"] = inStep;
    server.kill();
    server.waitForFinished(5000);
  }
}
BENCHMARK(BM_DedicatedServer16Clients)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
