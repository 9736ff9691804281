// A dedicated server's session in this process with 16 players on loopback
// at 40 ms ticks, in the shipped 16-player arena. The players are bare
// sockets read by a thread of their own: each takes the roster, then every
// tick, noting when it arrived, and answers it with an input word, as a
// player holding a key does. Counters:
//   fanout_p50_us, fanout_p99_us, fanout_max_us  from the moment the server's
//       tick handler begins to the tick's arrival at a player, over every
//       tick and player
//   server_cpu_percent  the server thread's CPU time (the tick, the world
//       step, the sends and reading the inputs) as a share of one core
//   servers_per_core    how many such games one core holds by that measure
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/game/tick_message.h"
#include "net/headless_view.h"
#include "net/session.h"
#include "net/wire.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "quorvex-bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int ConnectTo(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// The 16 players' side: reads every socket, keeps the arrival of each tick
// by its seed, answers with an input word.
class Players {
 public:
  explicit Players(std::vector<int> fds) : fds_(std::move(fds)), buffers_(fds_.size()), inGame_(fds_.size()) {}
  ~Players() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const int fd : fds_) ::close(fd);
  }
  void Start() { thread_ = std::thread([this] { Run(); }); }
  int Playing() const { return playing_; }
  std::vector<std::pair<uint32_t, Clock::time_point>> Arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  void ClearArrivals() {
    std::lock_guard lock(mutex_);
    arrivals_.clear();
  }

 private:
  void Run() {
    std::vector<pollfd> polls;
    for (const int fd : fds_) polls.push_back(pollfd{fd, POLLIN, 0});
    std::mt19937 random(7);
    const size_t tickSize = TickLength(static_cast<int64_t>(fds_.size()));
    while (!stop_) {
      if (::poll(polls.data(), polls.size(), 10) <= 0) continue;
      const Clock::time_point now = Clock::now();
      for (size_t i = 0; i < fds_.size(); ++i) {
        if ((polls[i].revents & POLLIN) == 0) continue;
        uint8_t chunk[4096];
        const ssize_t n = ::recv(fds_[i], chunk, sizeof chunk, 0);
        if (n <= 0) continue;
        Bytes& buffer = buffers_[i];
        buffer.insert(buffer.end(), chunk, chunk + n);
        for (;;) {
          const size_t need = inGame_[i] ? tickSize : StateSize;
          if (buffer.size() < need) break;
          const Bytes message(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(need));
          buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(need));
          if (!inGame_[i]) {
            const std::optional<LobbyState> state = DecodeState(message);
            if (state && (state->flags & StateStart) != 0) {
              inGame_[i] = true;
              playing_ += 1;
            }
            continue;
          }
          const std::optional<TickMessage> tick = DecodeTick(message);
          if (!tick) continue;
          if ((tick->flags & TickRestart) != 0) {
            inGame_[i] = false;
            playing_ -= 1;
            continue;
          }
          {
            std::lock_guard lock(mutex_);
            arrivals_.emplace_back(tick->seed, now);
          }
          const uint16_t word = MakeInputWord(random() % 5 == 0 ? 2 : InputMoveOnly, static_cast<int>(random() % 5));
          const Bytes input = EncodeInput(word);
          ::send(fds_[i], input.data(), input.size(), MSG_NOSIGNAL);
        }
      }
    }
  }

  std::vector<int> fds_;
  std::vector<Bytes> buffers_;
  std::vector<bool> inGame_;
  std::atomic<int> playing_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::pair<uint32_t, Clock::time_point>> arrivals_;
  std::thread thread_;
};

void Pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_TickFanOut16Players(benchmark::State& state) {
  EnsureApp();
  constexpr int SpeedMs = 40;
  const int measuredTicks = static_cast<int>(state.range(0));
  test::TempGameDir dir;
  for (auto _ : state) {
    HeadlessView view;
    SessionOptions options;
    options.matchTicks = 1000000;
    options.idleMatchTicks = 3;
    options.port = 0;
    options.speed = SpeedMs;
    options.manualTimers = true;
    options.record = false;
    Game game(test::ShippedCatalogue(), view);
    Session server(game, view, options);
    server.game.GameDir = dir.Path();
    server.OpenCampaign(test::BuiltGameDir() + "/map/arena_coliseum.mmc");

    std::vector<int> fds;
    for (int i = 0; i < MaxSlots; ++i) {
      const int fd = ConnectTo(server.ServerPort());
      if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
      }
      Hello hello;
      hello.name = "P" + std::to_string(i + 1);
      hello.side = static_cast<uint8_t>(1 + i % 8);
      const Bytes bytes = EncodeHello(hello);
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      fds.push_back(fd);
    }
    Players players(fds);
    players.Start();
    // The idle match restarts the game until all 16 are in it.
    QElapsedTimer patience;
    patience.start();
    while (players.Playing() < MaxSlots && patience.elapsed() < 20000) {
      server.Timer1Timer(true);
      Pump(SpeedMs);
    }
    if (players.Playing() < MaxSlots) {
      state.SkipWithError("the players did not enter the game");
      return;
    }
    players.ClearArrivals();

    std::map<uint32_t, Clock::time_point> sent;
    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int n = 0; n < measuredTicks; ++n) {
      const Clock::time_point begin = Clock::now();
      server.Timer1Timer(true);
      sent[server.game.LastTick.seed] = begin;
      // The rest of the tick's 40 ms in the event loop, asleep until a
      // socket or the timer wakes it, as the server's own timer waits.
      const qint64 next = static_cast<qint64>(n + 1) * SpeedMs;
      if (wall.elapsed() < next) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(next - wall.elapsed()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
      }
    }
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    Pump(100);  // the last ticks arrive

    std::vector<double> delays;
    for (const auto& [seed, arrived] : players.Arrivals()) {
      const auto it = sent.find(seed);
      if (it == sent.end()) continue;
      delays.push_back(std::chrono::duration<double, std::micro>(arrived - it->second).count());
    }
    if (delays.empty()) {
      state.SkipWithError("no tick arrived");
      return;
    }
    std::sort(delays.begin(), delays.end());
    const auto at = [&](double q) { return delays[std::min(delays.size() - 1, static_cast<size_t>(q * delays.size()))]; };
    state.SetIterationTime(seconds);
    state.counters["fanout_p50_us"] = at(0.50);
    state.counters["fanout_p99_us"] = at(0.99);
    state.counters["fanout_max_us"] = delays.back();
    state.counters["arrivals"] = static_cast<double>(delays.size());
    state.counters["server_cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["servers_per_core"] = cpu > 0 ? seconds / cpu : 0;
  }
}
BENCHMARK(BM_TickFanOut16Players)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
