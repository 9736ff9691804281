// Jumping about in a recording: wherever a jump lands, forwards or back,
// across a restart or a map change, the run stands exactly where stepping
// from the start would have brought it (world, script variables, message
// logs, sight), and steps on alike. And the views of the players that the
// recording machine did not show: each player's own messages and its side's
// sight, worked out again without touching the world.
#include "core/rules/start.h"
#include "core/game/world_json.h"
#include "core/replay/recorder.h"
#include "core/replay/replay_run.h"
#include "core/replay/replay_seek.h"
#include "core/world/campaign.h"
#include "tests/game/scenario.h"

namespace quorvex {
namespace {

using test::W;

// A level of 23 rows of 39 characters: '#' wall, '+' a floor cell that the
// campaign marks as seen from the start, anything else plain floor.
std::string Level(const std::vector<std::string>& rows) {
  std::string hex = "M ";
  for (int y = 0; y < LevelHeight; ++y) {
    for (int x = 0; x < LevelWidth; ++x) {
      const char c = y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size()) ? rows[y][x] : '.';
      hex += c == '#' ? "01" : c == '+' ? "02" : "00";
    }
  }
  return hex + "~\r\n";
}

// Two maps of one level. Ann (side 1) starts at the left end of row 2 with
// her coins ahead of her, Bob (side 2) at the left end of row 12 with his.
// Map One's goal lies on Ann's row, map Two's on Bob's; the coins count in
// a script global, and each coin tells only its finder.
std::string TwoMaps() {
  const std::vector<std::string> cells = {"", "", "", "", "+++"};
  std::string text;
  for (const char* name : {"One", "Two"}) {
    text += std::string(name) + "\r\n~\r\n#\r\n" + Level(cells);
    text += "S 1 0 2 2\r\nS 2 0 2 12\r\n";
    text += "O 7 0 4 2 1 0 0 0 0 0 annCoin;\r\nO 7 0 6 2 1 0 0 0 0 0 annCoin;\r\n";
    text += "O 7 0 4 12 1 0 0 0 0 0 bobCoin;\r\nO 7 0 7 12 1 0 0 0 0 0 bobCoin;\r\n";
    text += std::string(name) == "One" ? "O 24 0 12 2 0 0 0 0 0 0\r\n" : "O 24 0 12 12 0 0 0 0 0 0\r\n";
    text += "$\r\n";
  }
  return text;
}

const char* const CoinScript =
    "global int, 'coins', 0;\r\n"
    "msg 'start ' + coins;\r\n"
    "@annCoin;\r\ninc coins;\r\nmsg 'Ann coin ' + coins;\r\n"
    "@bobCoin;\r\ninc coins;\r\nmsg 'Bob coin ' + coins;\r\n";

constexpr int32_t RestartAfter = 90;
constexpr int32_t Steps = 170;

// A host's recording of Ann (slot 0, this machine) and Bob walking to and
// fro, with a restart after RestartAfter steps.
struct Recording {
  test::TempGameDir dir;
  std::string path = dir.PathOf("Log/two.qvr");
  Replay replay;

  Recording() {
    dir.Write("map/two.mmc", TwoMaps());
    dir.Write("map/two.mmc.txt", CoinScript);
    HeadlessHost host;
    Game g(test::ShippedCatalogue(), host);
    g.GameDir = dir.Path();
    g.CampaignPath = dir.PathOf("map/two.mmc");
    g.IsHost = true;
    g.GameRunning = true;
    g.SlotSockets[0] = 1;
    g.SlotSockets[1] = 2;
    GameSetup setup;
    setup.roster = {{"Ann", 1, 0, 1}, {"Bob", 2, 0, 2}};
    setup.ownSlot = 0;
    LoadCampaign(g);
    ReplayRecorder recorder(path, ReplayHeaderOf(g, MachineKind::Host));
    auto start = [&](uint32_t seed) {
      LoadCampaign(g);
      g.MapIndex = 0;
      g.rng.seed = seed;
      recorder.Start(g, setup, false);
      StartGame(g, setup, false);
      recorder.Started(g);
    };
    start(11);
    for (int32_t n = 1; n <= Steps; ++n) {
      if (n == RestartAfter + 1) start(29);
      TickMessage message;
      message.seed = 5000 + 70 * static_cast<uint32_t>(n);
      // Ann walks right for 14 steps and back for 6, Bob the same out of step.
      message.inputs[0] = static_cast<int16_t>(scenario::Move(n % 20 < 14 ? DirRight : DirLeft));
      message.inputs[1] = static_cast<int16_t>(scenario::Move((n + 7) % 20 < 14 ? DirRight : DirLeft));
      recorder.BeforeStep(g, message);
      WorldStep(g, message);
      recorder.AfterStep(g);
    }
    recorder.Close(g);
    replay = ReadReplayFile(path);
  }

  std::string Campaign() const { return dir.PathOf("map/two.mmc"); }
};

const Recording& Recorded() {
  static const Recording recording;
  return recording;
}

std::string Bits(const ReplayViews& views, int32_t side, const Game& g) {
  std::string bits;
  for (size_t mp = 0; mp < g.Maps.size(); ++mp) {
    for (size_t lv = 0; lv < g.Maps[mp].levels.size(); ++lv) {
      for (int i = 0; i < CellCount; ++i) {
        bits += views.Seen(side, static_cast<int32_t>(mp), static_cast<int32_t>(lv), i) ? '1' : '0';
      }
      bits += '\n';
    }
  }
  return bits;
}

// Everything of a run that stepping on reads or that a viewer shows.
std::string State(const ReplayRun& run) {
  const Game& g = run.game();
  std::string out = Format("step %d hash %016llx checked %d mismatch %s\n", run.StepsDone(),
                           static_cast<unsigned long long>(WorldHash(g)), run.HashesChecked(),
                           run.Mismatch() ? run.Mismatch()->what.c_str() : "none");
  out += WorldJson(g);
  out += Format("passes %u serial %u streak %d starts %d\n", g.passCounter, g.nextPlayerSerial, g.machine.ActionStreak,
                g.MapStarts);
  const Script& s = g.script;
  out += Format("script: %zu variables, %zu free, %zu functions, pos %d\n", s.store.size(), s.freeSlots.size(),
                s.ScriptFunctions.size(), s.ScriptPos);
  for (const TArgData* v : s.ScriptVars) {
    out += Format("global %s %d %lld '%s' %Lg ref %d/%u/%u\n", v->name.c_str(), v->vtype,
                  static_cast<long long>(v->ival), v->sval.c_str(), v->rval, v->ref.kind, v->ref.obj.index,
                  v->ref.obj.generation);
  }
  out += "log:\n" + g.log.text;
  for (int32_t slot : {0, 1}) out += Format("log of %d:\n", slot) + run.Views().LogOf(slot);
  for (int32_t side : {1, 2}) out += Format("seen by %d:\n", side) + Bits(run.Views(), side, g);
  return out;
}

// The states of a run stepped from the start, after 0..Steps steps.
const std::vector<std::string>& SteppedThrough() {
  static const std::vector<std::string> states = [] {
    const Recording& r = Recorded();
    ReplayRun run(r.replay, test::ShippedCatalogue(), r.Campaign());
    run.Prepare();
    std::vector<std::string> out{State(run)};
    while (run.Step()) out.push_back(State(run));
    return out;
  }();
  return states;
}

// The recording has what the jumps below must cross: a map change, a map
// change back, and a restart; and it replays without a mismatch.
TEST(ReplaySeek, TheRecordingCrossesMapChangesAndARestart) {
  const Recording& r = Recorded();
  int32_t restarts = 0;
  std::vector<int32_t> mapStarts;
  for (const ReplayRecord& record : r.replay.records) {
    if (const auto* start = std::get_if<ReplayStart>(&record)) restarts += start->restart ? 1 : 0;
    if (const auto* mapStart = std::get_if<ReplayMapStart>(&record)) mapStarts.push_back(mapStart->step);
  }
  EXPECT_EQ(restarts, 1);
  ASSERT_GE(mapStarts.size(), 2u);
  EXPECT_LT(mapStarts.front(), RestartAfter);
  ASSERT_EQ(SteppedThrough().size(), static_cast<size_t>(Steps) + 1);
  EXPECT_NE(SteppedThrough().back().find("mismatch none"), std::string::npos);
}

TEST(ReplaySeek, AJumpLandsWhereSteppingLandsAndStepsOnAlike) {
  const Recording& r = Recorded();
  const std::vector<std::string>& stepped = SteppedThrough();
  // Every other tick a snapshot at first: the count outgrows the bound, and
  // the interval doubles.
  ReplaySeeker seeker(r.replay, test::ShippedCatalogue(), r.Campaign(), 2);
  const int32_t jumps[] = {Steps, RestartAfter + 1, 30, 31, 0, RestartAfter, 140, 7, 139, 6, Steps, RestartAfter - 1};
  for (int32_t to : jumps) {
    seeker.JumpTo(to);
    ASSERT_EQ(seeker.Run().StepsDone(), to);
    ASSERT_EQ(State(seeker.Run()), stepped[static_cast<size_t>(to)]) << "after a jump to " << to;
    for (int32_t on = to + 1; on <= std::min(Steps, to + 3); ++on) {
      ASSERT_TRUE(seeker.Run().Step());
      ASSERT_EQ(State(seeker.Run()), stepped[static_cast<size_t>(on)]) << "stepping on to " << on << " from " << to;
    }
  }
  EXPECT_TRUE(seeker.ScannedAll());
  EXPECT_LE(seeker.SnapshotCount(), ReplaySeeker::MaxSnapshots);
  EXPECT_GT(seeker.Interval(), 2);
  for (int32_t step : seeker.SnapshotSteps()) EXPECT_EQ(step % seeker.Interval(), 0) << step;
  // A jump past the end stops at the last tick; one before the start at the first.
  seeker.JumpTo(Steps + 50);
  EXPECT_EQ(State(seeker.Run()), stepped.back());
  seeker.JumpTo(-5);
  EXPECT_EQ(State(seeker.Run()), stepped.front());
}

// A jump scans no further than it has to, and the look-ahead fills in the rest.
TEST(ReplaySeek, TheLookAheadScansOnlyAsFarAsAsked) {
  const Recording& r = Recorded();
  ReplaySeeker seeker(r.replay, test::ShippedCatalogue(), r.Campaign(), 16);
  EXPECT_EQ(seeker.SnapshotSteps(), std::vector<int32_t>{0});
  seeker.JumpTo(40);
  EXPECT_EQ(seeker.ScannedTo(), 40);
  EXPECT_EQ(seeker.SnapshotSteps(), (std::vector<int32_t>{0, 16, 32}));
  while (seeker.ScanAhead(25)) {
  }
  EXPECT_EQ(seeker.ScannedTo(), Steps);
  EXPECT_EQ(seeker.SnapshotCount(), static_cast<size_t>(Steps / 16 + 1));
  EXPECT_EQ(seeker.Run().StepsDone(), 40);  // the shown run stays where it was
  EXPECT_GT(seeker.SnapshotBytes(), 0u);
}

std::string Utf8Log(const ReplayRun& run, int32_t slot) { return Utf8FromCp1251(run.Views().LogOf(slot)); }

// Both players walk on one level, the coins tell only their finders: each
// player's view has its own messages and its own side's sight, and the
// recording machine's is exactly what its world and log hold.
TEST(ReplaySeek, EachPlayerSeesItsOwnMessagesAndItsSidesSight) {
  const Recording& r = Recorded();
  ReplayRun run(r.replay, test::ShippedCatalogue(), r.Campaign());
  run.Prepare();
  bool annHasCoin = false, bobHasCoin = false;
  do {
    const Game& g = run.game();
    // The machine's own player: the log it kept and the cells its world marked.
    ASSERT_EQ(run.Views().LogOf(0), g.log.text) << "step " << run.StepsDone();
    for (size_t mp = 0; mp < g.Maps.size(); ++mp) {
      for (size_t lv = 0; lv < g.Maps[mp].levels.size(); ++lv) {
        for (int i = 0; i < CellCount; ++i) {
          const bool world = IsSubset(CellSeen, g.Maps[mp].levels[lv].cells[static_cast<size_t>(i)]);
          ASSERT_EQ(run.Views().Seen(1, static_cast<int32_t>(mp), static_cast<int32_t>(lv), i), world)
              << "step " << run.StepsDone() << " map " << mp << " cell " << i;
        }
      }
    }
    const std::string ann = Utf8Log(run, 0);
    const std::string bob = Utf8Log(run, 1);
    EXPECT_EQ(ann.find("Bob coin"), std::string::npos) << run.StepsDone();
    EXPECT_EQ(bob.find("Ann coin"), std::string::npos) << run.StepsDone();
    annHasCoin = annHasCoin || ann.find("Ann coin") != std::string::npos;
    bobHasCoin = bobHasCoin || bob.find("Bob coin") != std::string::npos;
    // Everybody's messages reach both.
    EXPECT_EQ(ann.rfind("Start ", 0), 0u) << ann;
    EXPECT_EQ(bob.rfind("Start ", 0), 0u) << bob;
  } while (run.Step());
  EXPECT_TRUE(annHasCoin);
  EXPECT_TRUE(bobHasCoin);

  // Each side sees round its own figures, not round the other side's; the
  // cells the campaign marks are seen by both.
  const Game& g = run.game();
  const auto seen = [&](int32_t side, const TMazeObject& at) {
    return run.Views().Seen(side, g.CurrentMapIndex, at.lv, CellIndex(at.x, at.y));
  };
  const TMazeObject& ann = *g.objects.Get(g.Players[0]->obj);
  const TMazeObject& bob = *g.objects.Get(g.Players[1]->obj);
  ASSERT_GE(std::abs(ann.y - bob.y), 5);
  EXPECT_TRUE(seen(1, ann));
  EXPECT_FALSE(seen(2, ann));
  EXPECT_TRUE(seen(2, bob));
  EXPECT_FALSE(seen(1, bob));
  for (int32_t side : {1, 2}) EXPECT_TRUE(run.Views().Seen(side, g.CurrentMapIndex, 0, CellIndex(2, 5))) << side;
}

// A dedicated server keeps no sight and no player's messages of its own:
// its recording's views are all worked out again.
TEST(ReplaySeek, AServersRecordingShowsEveryPlayersView) {
  test::TempGameDir dir;
  dir.Write("map/two.mmc", TwoMaps());
  dir.Write("map/two.mmc.txt", CoinScript);
  const std::string path = dir.PathOf("Log/server.qvr");
  {
    HeadlessHost host;
    Game g(test::ShippedCatalogue(), host);
    g.GameDir = dir.Path();
    g.CampaignPath = dir.PathOf("map/two.mmc");
    g.IsHost = true;
    g.ServerMode = true;
    g.GameRunning = true;
    g.SlotSockets[0] = 1;
    g.SlotSockets[1] = 2;
    GameSetup setup;
    setup.roster = {{"Ann", 1, 0, 1}, {"Bob", 2, 0, 2}};
    setup.ownSlot = -1;
    LoadCampaign(g);
    ReplayRecorder recorder(path, ReplayHeaderOf(g, MachineKind::Server));
    g.rng.seed = 5;
    recorder.Start(g, setup, false);
    StartGame(g, setup, false);
    recorder.Started(g);
    for (int32_t n = 1; n <= 12; ++n) {
      TickMessage message;
      message.seed = 100 + static_cast<uint32_t>(n);
      message.inputs[0] = static_cast<int16_t>(scenario::Move(DirRight));
      message.inputs[1] = static_cast<int16_t>(scenario::Move(DirRight));
      recorder.BeforeStep(g, message);
      WorldStep(g, message);
      recorder.AfterStep(g);
      for (const auto& level : g.Maps[0].levels) {
        for (int i = 0; i < CellCount; ++i) {
          ASSERT_EQ(IsSubset(CellSeen, level.cells[static_cast<size_t>(i)]), i / LevelHeight < 3 && i % LevelHeight == 4)
              << "the server's world marks only what the campaign marks";
        }
      }
    }
    recorder.Close(g);
  }
  const Replay replay = ReadReplayFile(path);
  ReplayRun run(replay, test::ShippedCatalogue(), dir.PathOf("map/two.mmc"));
  run.RunTo(12);
  ASSERT_FALSE(run.Mismatch()) << run.Mismatch()->what;
  // Bob's figure, placed last, heads the chain and moves first.
  EXPECT_EQ(Utf8FromCp1251(run.game().log.text), "Start 0\r\n");
  EXPECT_EQ(Utf8Log(run, 0), "Start 0\r\nAnn coin 2\r\nПолучено 1 золота.\r\nAnn coin 3\r\nПолучено 1 золота.\r\n");
  EXPECT_EQ(Utf8Log(run, 1), "Start 0\r\nBob coin 1\r\nПолучено 1 золота.\r\nBob coin 4\r\nПолучено 1 золота.\r\n");
  const Game& g = run.game();
  const TMazeObject& ann = *g.objects.Get(g.Players[0]->obj);
  EXPECT_TRUE(run.Views().Seen(1, 0, 0, CellIndex(ann.x, ann.y)));
  EXPECT_FALSE(run.Views().Seen(2, 0, 0, CellIndex(ann.x, ann.y)));
}

}  // namespace
}  // namespace quorvex
