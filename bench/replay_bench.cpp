// Recordings of a 16-player game on the coliseum arena: the size of the
// file per minute of play, how fast a recording steps again, how long the
// replay window's look-ahead takes to scan a 30-minute recording and what
// its snapshots hold, and how long a jump to any tick takes then.
//
// The players play as people do: each holds a direction (now and then with a
// weapon) for a few ticks, lets go for a while, and holds another; the host's
// seed is its clock, 70 ms a tick with a little jitter.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include <memory>
#include <string>

#include "core/game/game.h"
#include "core/play/headless_game.h"
#include "core/rules/start.h"
#include "core/play/tick.h"
#include "core/replay/recorder.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"
#include "core/replay/replay_seek.h"
#include "core/world/random.h"
#include "tests/support/fixtures.h"

namespace quorvex::bench {
namespace {

constexpr int32_t Players = 16;
constexpr int32_t TicksPerMinute = 60000 / 70;
constexpr int32_t ThirtyMinutes = 30 * TicksPerMinute;

std::string Coliseum() { return test::BuiltGameDir() + "/map/arena_coliseum.mmc"; }

// What each player holds and for how much longer.
struct Hand {
  int16_t word = -1;
  int32_t left = 0;
};

// Records `ticks` ticks of the game into dir/Log/NAME.qvr; returns its path.
std::string Record(const test::TempGameDir& dir, const std::string& name, int32_t ticks) {
  HeadlessHost host;
  Game g(test::ShippedCatalogue(), host);
  g.GameDir = dir.Path();
  g.CampaignPath = Coliseum();
  g.IsHost = true;
  g.ServerMode = true;
  g.GameRunning = true;
  LoadCampaign(g);
  GameSetup setup;
  for (int32_t i = 0; i < Players; ++i) {
    setup.roster.push_back(LobbySlot{"Player" + std::to_string(i + 1), i % 8 + 1, i % 4, i + 1});
    g.SlotSockets[i] = i + 1;
  }
  setup.ownSlot = -1;
  const std::string path = dir.PathOf("Log/" + name + ".qvr");
  ReplayRecorder recorder(path, ReplayHeaderOf(g, MachineKind::Server));
  g.rng.seed = 43200000;
  recorder.Start(g, setup, false);
  StartGame(g, setup, false);
  recorder.Started(g);

  RandomGenerator people{2024};
  std::array<Hand, Players> hands{};
  uint32_t clock = 43200000;
  for (int32_t n = 1; n <= ticks; ++n) {
    TickMessage message;
    clock += 68 + people.Random(5);
    message.seed = clock;
    for (int32_t i = 0; i < Players; ++i) {
      Hand& h = hands[i];
      if (h.left-- <= 0) {
        const bool idle = h.word != -1 && people.Random(3) == 0;
        const int direction = static_cast<int>(people.Random(4));
        const int weapon = people.Random(4) == 0 ? static_cast<int>(people.Random(3)) : -1;
        h.word = idle ? int16_t{-1} : static_cast<int16_t>(MakeInputWord(weapon, direction));
        h.left = 3 + static_cast<int32_t>(people.Random(idle ? 20 : 28));
      }
      message.inputs[i] = h.word;
    }
    recorder.BeforeStep(g, message);
    WorldStep(g, message);
    recorder.AfterStep(g);
  }
  recorder.Close(g);
  return path;
}

// The recordings are made once for every benchmark of the run.
struct Recordings {
  test::TempGameDir dir;
  std::string thirtyMinutes = Record(dir, "thirty", ThirtyMinutes);
  std::string twoMinutes = Record(dir, "two", 2 * TicksPerMinute);
};

const Recordings& Recorded() {
  static const Recordings recordings;
  return recordings;
}

int64_t FileSize(const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); }

// The size of the recording of 30 minutes of 16 players, and per minute.
void BM_ReplaySizeSixteenPlayers(benchmark::State& state) {
  const Recordings& r = Recorded();
  for (auto _ : state) benchmark::DoNotOptimize(FileSize(r.thirtyMinutes));
  const double bytes = static_cast<double>(FileSize(r.thirtyMinutes));
  state.counters["bytes_30min"] = bytes;
  state.counters["bytes_per_min"] = bytes / 30;
}
BENCHMARK(BM_ReplaySizeSixteenPlayers)->Iterations(1);

// Re-simulation speed: reading a two-minute recording and stepping it
// through with every hash checked.
void BM_ReplayResimulationSixteenPlayers(benchmark::State& state) {
  const Recordings& r = Recorded();
  const Replay replay = ReadReplayFile(r.twoMinutes);
  int64_t steps = 0;
  for (auto _ : state) {
    ReplayRun run(replay, test::ShippedCatalogue(), Coliseum());
    while (run.Step()) {
    }
    if (run.Mismatch()) state.SkipWithError("the recording does not replay");
    steps += run.StepsDone();
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayResimulationSixteenPlayers)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scanning a 30-minute recording once, as the replay window does in the
// background after opening it: every step, and a snapshot every interval.
// Reports the snapshots' count, interval and memory.
void BM_ReplayScanThirtyMinutes(benchmark::State& state) {
  const Recordings& r = Recorded();
  const Replay replay = ReadReplayFile(r.thirtyMinutes);
  for (auto _ : state) {
    ReplaySeeker seeker(replay, test::ShippedCatalogue(), Coliseum());
    while (seeker.ScanAhead(1000)) {
    }
    if (seeker.ScannedTo() != ThirtyMinutes) state.SkipWithError("the recording does not replay");
    state.counters["snapshots"] = static_cast<double>(seeker.SnapshotCount());
    state.counters["interval"] = seeker.Interval();
    state.counters["snapshot_MB"] = static_cast<double>(seeker.SnapshotBytes()) / 1e6;
  }
}
BENCHMARK(BM_ReplayScanThirtyMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

// A jump in a scanned 30-minute recording: back to the start and then to
// the last tick, to a tick just before a snapshot (the longest stepping),
// and back into the middle. The time is per jump; the longest is reported.
void BM_ReplayJumpInThirtyMinutes(benchmark::State& state) {
  const Recordings& r = Recorded();
  const Replay replay = ReadReplayFile(r.thirtyMinutes);
  ReplaySeeker seeker(replay, test::ShippedCatalogue(), Coliseum());
  while (seeker.ScanAhead(1000)) {
  }
  const int32_t last = ThirtyMinutes;
  const int32_t beforeSnapshot = (last / seeker.Interval()) * seeker.Interval() - 1;
  const int32_t targets[] = {0, last, beforeSnapshot, last / 2, last - 1, 1};
  double longest = 0;
  int64_t jumps = 0;
  for (auto _ : state) {
    for (int32_t to : targets) {
      const auto begin = std::chrono::steady_clock::now();
      seeker.JumpTo(to);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      longest = std::max(longest, seconds);
      ++jumps;
      if (seeker.Run().StepsDone() != to || seeker.Run().Mismatch()) state.SkipWithError("the jump went wrong");
    }
  }
  state.counters["longest_jump_ms"] = longest * 1000;
  state.counters["jumps"] = benchmark::Counter(static_cast<double>(jumps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplayJumpInThirtyMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same jump to the last tick without snapshots: reading the file and
// stepping from the start to its end (what the window's first jump costs
// while its look-ahead has not got there yet).
void BM_ReplayStepToLastTickOfThirtyMinutes(benchmark::State& state) {
  const Recordings& r = Recorded();
  for (auto _ : state) {
    const Replay replay = ReadReplayFile(r.thirtyMinutes);
    ReplayRun run(replay, test::ShippedCatalogue(), Coliseum());
    run.RunTo(replay.steps);
    if (run.StepsDone() != ThirtyMinutes || run.Mismatch()) state.SkipWithError("the recording does not replay");
  }
}
BENCHMARK(BM_ReplayStepToLastTickOfThirtyMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quorvex::bench
