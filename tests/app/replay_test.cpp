// Recordings of real games: every machine of a network game records one, and
// the simulator steps each again to its end; two machines whose worlds part
// are told apart at the tick and the object where they part.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <set>

#include "core/game/game.h"
#include "core/rules/start.h"
#include "core/play/tick.h"
#include "core/play/headless_game.h"
#include "core/game/world_hash.h"
#include "core/replay/recorder.h"
#include "core/replay/replay_format.h"
#include "tests/net/net_fixture.h"
#include "tests/support/recordings.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpFor;
using nettest::PumpUntil;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun RunSim(const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-sim"), arguments);
  ProgramRun run;
  if (!process.waitForFinished(120000)) return run;
  run.status = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = test::WithoutSanitizerNotes(process.readAllStandardError().toStdString());
  return run;
}

std::string FirstCampaign() { return test::BuiltGameDir() + "/map/first.mmc"; }

bool AllAt(const std::vector<Instance*>& all, int32_t n) {
  return PumpUntil([&] {
    for (Instance* i : all) {
      if (i->game().TickCount != n) return false;
    }
    return true;
  });
}

// Every machine's recording is its own file in the game folder's Log/, and
// the simulator steps it to its end with every recorded hash matching.
// The machine's recording, closed.
std::string Recording(Instance& m) {
  const std::string path = m->RecordingPath();
  EXPECT_NE(path.find("/Log/"), std::string::npos) << path;
  EXPECT_EQ(path.substr(std::max<size_t>(path.size(), 4) - 4), ".qvr");
  m->StopRecording();
  return path;
}

// `campaign`: the campaign file to give when it is not one of the game's own.
void ExpectEveryRecordingReplays(const std::vector<std::string>& recordings, int32_t minimumTicks,
                                 const std::string& campaign = std::string()) {
  const std::set<std::string> paths(recordings.begin(), recordings.end());
  EXPECT_EQ(paths.size(), recordings.size());  // no machine writes over another's file
  for (const std::string& path : paths) {
    QStringList arguments{QStringLiteral("--replay"), QString::fromStdString(path)};
    if (!campaign.empty()) arguments << QString::fromStdString(campaign);
    const ProgramRun run = RunSim(arguments);
    EXPECT_EQ(run.status, 0) << path << "\n" << run.out << run.err;
    EXPECT_EQ(run.out.find("desync"), std::string::npos) << run.out;
    // "PATH: N ticks replayed, H recorded hashes matched"
    const size_t at = run.err.find(": ");
    ASSERT_NE(at, std::string::npos) << run.err;
    const int ticks = std::atoi(run.err.c_str() + at + 2);
    EXPECT_GE(ticks, minimumTicks) << run.err;
    const size_t hashes = run.err.find("ticks replayed, ");
    ASSERT_NE(hashes, std::string::npos) << run.err;
    EXPECT_GE(std::atoi(run.err.c_str() + hashes + 16), minimumTicks / ReplayHashEvery) << run.err;
  }
}

class Recordings : public ::testing::Test {
 protected:
  void SetUp() override { nettest::EnsureApp(); }
  test::TempGameDir dir;
};

// A host with its own client and two clients play, restart, and play on.
TEST_F(Recordings, HostAndClientsEachRecordAGameThatReplays) {
  auto host = std::make_unique<Instance>(dir.Path(), FirstCampaign(), SessionOptions{}, "Host");
  host->Host();
  ASSERT_TRUE(PumpUntil([&] { return (*host)->received.slot_count == 1; }));
  std::vector<std::unique_ptr<Instance>> clients;
  for (const char* name : {"A", "B"}) {
    auto c = std::make_unique<Instance>(dir.Path(), FirstCampaign(), SessionOptions{}, name);
    (*c)->form.side = 2;
    c->Join(**host);
    clients.push_back(std::move(c));
  }
  ASSERT_TRUE(PumpUntil([&] { return (*host)->roster.slot_count == 3; }));
  std::vector<Instance*> all{host.get(), clients[0].get(), clients[1].get()};
  auto running = [&] {
    return PumpUntil([&] {
      for (Instance* i : all) {
        if (!i->game().GameRunning) return false;
      }
      return true;
    });
  };
  (*host)->DoStartClick();
  ASSERT_TRUE(running());
  QRandomGenerator rng(7);
  int32_t total = 0;
  for (int round = 0; round < 2; ++round) {
    for (int32_t n = 1; n <= 130; ++n) {
      for (Instance* i : all) {
        const uint32_t r = rng.bounded(10);
        const int direction = static_cast<int>(rng.bounded(5));
        i->view.heldWord = r < 6   ? MakeInputWord(InputMoveOnly, direction)
                           : r < 8 ? MakeInputWord(static_cast<int>(rng.bounded(3)), direction)
                                   : NoInput;
      }
      for (auto& c : clients) (*c)->Timer1Timer(true);
      PumpFor(2);
      (*host)->Timer1Timer(true);
      ASSERT_TRUE(AllAt(all, n)) << n;
      ++total;
    }
    if (round == 0) {
      (*host)->N2Click(true);
      ASSERT_TRUE(PumpUntil([&] {
        for (Instance* i : all) {
          if (!i->game().GameRunning || i->game().TickCount != 0) return false;
        }
        return true;
      }));
    }
  }
  for (Instance* i : all) EXPECT_TRUE(i->view.errors.empty()) << i->LastError();
  ExpectEveryRecordingReplays({Recording(*host), Recording(*clients[0]), Recording(*clients[1])}, total);
}

TEST_F(Recordings, DedicatedServerAndClientsEachRecordAGameThatReplays) {
  SessionOptions server;
  server.matchTicks = 1000;
  server.idleMatchTicks = 3;
  server.speed = 40;
  auto ded = std::make_unique<Instance>(dir.Path(), FirstCampaign(), server, "Server");
  Session& s = **ded;
  ASSERT_TRUE(s.game.ServerMode);
  std::vector<std::unique_ptr<Instance>> clients;
  for (const char* name : {"A", "B"}) {
    auto c = std::make_unique<Instance>(dir.Path(), FirstCampaign(), SessionOptions{}, name);
    c->Join(s);
    clients.push_back(std::move(c));
  }
  ASSERT_TRUE(PumpUntil([&] { return s.roster.slot_count == 2 && s.roster.names[1] == "B"; }));
  // The idle server restarts, and the clients come in.
  for (int i = 0; i < 4 && !(*clients[1])->game.GameRunning; ++i) {
    s.Timer1Timer(true);
    PumpFor(5);
  }
  ASSERT_TRUE(PumpUntil([&] { return (*clients[0])->game.GameRunning && (*clients[1])->game.GameRunning; }));
  QRandomGenerator rng(5);
  for (int32_t n = 1; n <= 200; ++n) {
    for (auto& c : clients) {
      c->view.heldWord = MakeInputWord(rng.bounded(4) == 0 ? 2 : InputMoveOnly, static_cast<int>(rng.bounded(5)));
      (*c)->Timer1Timer(true);
    }
    PumpFor(2);
    s.Timer1Timer(true);
    ASSERT_TRUE(AllAt({clients[0].get(), clients[1].get()}, n)) << n;
  }
  // One client leaves; the game goes on for the other.
  const std::string recordingB = (*clients[1])->RecordingPath();
  clients[1].reset();
  for (int32_t n = 201; n <= 240; ++n) {
    clients[0]->view.heldWord = MakeInputWord(InputMoveOnly, static_cast<int>(rng.bounded(5)));
    (*clients[0])->Timer1Timer(true);
    PumpFor(2);
    s.Timer1Timer(true);
    ASSERT_TRUE(AllAt({clients[0].get()}, n)) << n;
  }
  // The other leaves too: the server's count stays at 0 while nobody is
  // connected, and the idle limit restarts its game.
  const std::string recordingA = (*clients[0])->RecordingPath();
  clients[0].reset();
  ASSERT_TRUE(PumpUntil([&] { return s.ConnectionCount() == 0; }));
  for (int i = 0; i < 10; ++i) {
    s.Timer1Timer(true);
    EXPECT_EQ(s.game.TickCount, 0);
  }
  ExpectEveryRecordingReplays({Recording(*ded), recordingA, recordingB}, 200);
}

// A campaign played alone to its last goal: the winning step closes the
// game's own client, and the host, left without connections, sets its count
// back to 0 within that step. The recording of it verifies all the same.
TEST_F(Recordings, ACampaignPlayedToItsEndVerifies) {
  // One map; the figure walks right into the goal four cells away.
  dir.Write("map/goal.mmc", "Goal\r\n~\r\n#\r\nO 24 0 6 2 0 0 0 0 0 0\r\nS 0 0 2 2\r\n$\r\n");
  Instance solo(dir.Path(), dir.PathOf("map/goal.mmc"), SessionOptions{}, "Solo");
  solo.Host();
  ASSERT_TRUE(PumpUntil([&] { return solo->received.slot_count == 1; }));
  solo->DoStartClick();
  ASSERT_TRUE(PumpUntil([&] { return solo.game().GameRunning; }));
  const std::string finished = Cp1251FromUtf8("Quorvex v0.15: Кампания пройдена!");
  // The walk begins so that the goal is reached in a step whose hash is
  // recorded.
  constexpr int32_t WalkFrom = 19;
  int32_t won = 0;
  for (int32_t n = 1; n <= 2 * ReplayHashEvery && won == 0; ++n) {
    solo.view.heldWord = n >= WalkFrom ? MakeInputWord(InputMoveOnly, DirRight) : NoInput;
    solo->Timer1Timer(true);
    PumpFor(2);
    if (solo.view.caption == finished) {
      won = n;
    } else {
      ASSERT_EQ(solo.game().TickCount, n);
    }
  }
  ASSERT_EQ(won, ReplayHashEvery);
  EXPECT_EQ(solo.game().TickCount, 0);  // the host's count, set back as its client left
  EXPECT_TRUE(solo.view.errors.empty()) << solo.LastError();
  const std::string path = Recording(solo);
  const Replay replay = ReadReplayFile(path);
  EXPECT_EQ(replay.steps, won);
  ExpectEveryRecordingReplays({path}, won, dir.PathOf("map/goal.mmc"));
}

using test::BlockOffsets;

// One machine of a one-slot game: it starts and steps as a host does and
// records as a session does; its input boxes answer `answer`.
class AnsweringHost : public HeadlessHost {
 public:
  explicit AnsweringHost(std::string a) : answer(std::move(a)) {}
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    if (recorder != nullptr) recorder->Answer(answer);
    return answer;
  }
  std::string answer;
  ReplayRecorder* recorder = nullptr;
};

// The figure walks right into an altar that asks a name and keeps its length.
const char* AltarCampaign = "Altar\r\n~\r\n#\r\nO 18 5 8 2 0 0 0 0 0 0 altar;\r\nS 0 0 2 2\r\n$\r\n";
const char* AltarScript =
    "msg 'start';\r\n@altar;\r\nmov can_walk, 0;\r\nmov target.v1, [len [input_box 'c', 'p', 'x']];\r\n";

// Records `ticks` steps of walking right; returns the hash after each step.
std::vector<uint64_t> RecordAltarGame(const test::TempGameDir& dir, const std::string& answer,
                                      const std::string& path, int ticks) {
  AnsweringHost host(answer);
  Game g(test::ShippedCatalogue(), host);
  g.GameDir = dir.Path();
  g.CampaignPath = dir.PathOf("map/altar.mmc");
  g.IsHost = true;
  g.GameRunning = true;
  g.SlotSockets[0] = 1;
  LoadCampaign(g);
  ReplayRecorder recorder(path, ReplayHeaderOf(g, MachineKind::Host));
  host.recorder = &recorder;
  GameSetup setup;
  setup.roster.push_back(LobbySlot{"Hero", 1, 0, 1});
  g.rng.seed = 9;
  recorder.Start(g, setup, false);
  StartGame(g, setup, false);
  recorder.Started(g);
  HeadlessSetup headless;
  headless.seed = 9;
  StepInputs walk = NoInputs();
  walk[0] = MakeInputWord(InputMoveOnly, 1);
  std::vector<uint64_t> hashes;
  for (int n = 1; n <= ticks; ++n) {
    const TickMessage message = HeadlessTick(g, headless, n, walk);
    recorder.BeforeStep(g, message);
    WorldStep(g, message);
    recorder.AfterStep(g);
    hashes.push_back(WorldHash(g));
  }
  recorder.Close(g);
  return hashes;
}

TEST_F(Recordings, CompareNamesTheTickAndTheObjectWhereTwoMachinesPart) {
  dir.Write("map/altar.mmc", AltarCampaign);
  dir.Write("map/altar.mmc.txt", AltarScript);
  // The recordings lie beside their campaign: the simulator finds it there.
  const std::string a = dir.PathOf("map/a.qvr"), b = dir.PathOf("map/b.qvr"), c = dir.PathOf("map/c.qvr");
  const auto ha = RecordAltarGame(dir, "abc", a, 60);
  const auto hb = RecordAltarGame(dir, "abcdef", b, 60);
  RecordAltarGame(dir, "abc", c, 60);
  int32_t parted = 0;
  while (parted < 60 && ha[parted] == hb[parted]) ++parted;
  ASSERT_GT(parted, 1);  // the walk takes a while to reach the altar
  ASSERT_LT(parted, 60);
  const int32_t tick = parted + 1;

  const ProgramRun differ = RunSim({QStringLiteral("--compare"), QString::fromStdString(a), QString::fromStdString(b),
                                    QStringLiteral("--game-dir"), QString::fromStdString(test::BuiltGameDir())});
  EXPECT_EQ(differ.status, 4) << differ.out << differ.err;
  EXPECT_NE(differ.out.find("desync at tick " + std::to_string(tick) + "\n"), std::string::npos) << differ.out;
  EXPECT_NE(differ.out.find("tick " + std::to_string(tick - 1) + ": the worlds agree"), std::string::npos)
      << differ.out;
  EXPECT_NE(differ.out.find("map 0 level 0 object 1 at (8,2) group 18 type 5: v1 3 / 6\n"), std::string::npos)
      << differ.out;

  // Each recording on its own is faithful to its machine.
  for (const std::string& path : {a, b}) {
    const ProgramRun run = RunSim({QStringLiteral("--replay"), QString::fromStdString(path), QStringLiteral("--game-dir"),
                                   QString::fromStdString(test::BuiltGameDir())});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }
  const ProgramRun same = RunSim({QStringLiteral("--compare"), QString::fromStdString(a), QString::fromStdString(c),
                                  QStringLiteral("--game-dir"), QString::fromStdString(test::BuiltGameDir())});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(same.out, "the recordings agree for 60 ticks\n");
}

// A flipped byte in a late block: the simulator steps and checks everything
// before it, then names the damage, and says with its exit status that the
// file is damaged. The unpacking's own complaint stays off the terminal.
TEST_F(Recordings, ADamagedRecordingReplaysUpToTheDamage) {
  dir.Write("map/altar.mmc", AltarCampaign);
  dir.Write("map/altar.mmc.txt", AltarScript);
  const std::string path = dir.PathOf("map/a.qvr");
  RecordAltarGame(dir, "abc", path, 60);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::string bytes = file.readAll().toStdString();
  file.close();
  // Blocks: the header; the start and its hash; steps 1-25 and their hash;
  // steps 26-50 and theirs; the rest and the end mark.
  const std::vector<size_t> blocks = BlockOffsets(bytes);
  ASSERT_EQ(blocks.size(), 5u);
  const size_t at = blocks[3] + 20;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  test::TempGameDir damaged;
  damaged.Write("a.qvr", bytes);
  const QString game = QString::fromStdString(test::BuiltGameDir());

  const ProgramRun run = RunSim({QStringLiteral("--replay"), QString::fromStdString(damaged.PathOf("a.qvr")),
                                 QStringLiteral("--game-dir"), game, QString::fromStdString(dir.PathOf("map/altar.mmc"))});
  EXPECT_EQ(run.status, 5) << run.out << run.err;
  EXPECT_EQ(run.out, "damaged at block 4 (offset " + std::to_string(blocks[3]) + ") after tick 25\n") << run.err;
  EXPECT_NE(run.err.find("25 ticks replayed, 2 recorded hashes matched"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Запись повреждена: блок не распаковывается (блок 4, смещение " + std::to_string(blocks[3]) +
                         ")."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("qUncompress"), std::string::npos) << run.err;

  // Cut off inside its last block (a killed game): the same, for what is there.
  damaged.Write("b.qvr", bytes.substr(0, blocks[3] + 7));
  const ProgramRun cut = RunSim({QStringLiteral("--replay"), QString::fromStdString(damaged.PathOf("b.qvr")),
                                 QStringLiteral("--game-dir"), game, QString::fromStdString(dir.PathOf("map/altar.mmc"))});
  EXPECT_EQ(cut.status, 5) << cut.out << cut.err;
  EXPECT_NE(cut.err.find("Запись обрывается внутри блока (блок 4"), std::string::npos) << cut.err;
}

// The campaign a recording names must be the one it was played with.
TEST_F(Recordings, ReplayFindsItsCampaignAndRefusesAnother) {
  dir.Write("map/altar.mmc", AltarCampaign);
  dir.Write("map/altar.mmc.txt", AltarScript);
  const std::string path = dir.PathOf("Log/a.qvr");
  const auto hashes = RecordAltarGame(dir, "abc", path, 30);
  const QString gameDir = QString::fromStdString(test::BuiltGameDir());
  const QString replay = QString::fromStdString(path);

  // In the Log folder, beside no campaign: the positional campaign is used,
  // and --until stops there with the hash of that tick.
  const ProgramRun until = RunSim({QStringLiteral("--replay"), replay, QStringLiteral("--until"), QStringLiteral("12"),
                                   QStringLiteral("--hash"), QStringLiteral("--game-dir"), gameDir,
                                   QString::fromStdString(dir.PathOf("map/altar.mmc"))});
  EXPECT_EQ(until.status, 0) << until.err;
  EXPECT_EQ(std::count(until.out.begin(), until.out.end(), '\n'), 12);
  char line[40];
  std::snprintf(line, sizeof line, "12 %016llx\n", static_cast<unsigned long long>(hashes[11]));
  EXPECT_NE(until.out.find(line), std::string::npos) << until.out;

  struct Case {
    const char* what;
    std::string campaign, script;  // written into map/ (no script when empty)
    const char* message;
  };
  const Case cases[] = {
      {"campaign changed", std::string(AltarCampaign) + "\r\n", AltarScript, "Файл кампании не тот"},
      {"script changed", AltarCampaign, std::string(AltarScript) + "msg 'x';\r\n", "Файл скрипта не тот"},
  };
  for (const Case& c : cases) {
    test::TempGameDir other;
    other.Write("map/altar.mmc", c.campaign);
    other.Write("map/altar.mmc.txt", c.script);
    const ProgramRun run = RunSim({QStringLiteral("--replay"), replay, QStringLiteral("--game-dir"), gameDir,
                                   QString::fromStdString(other.PathOf("map/altar.mmc"))});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
  // Nowhere to be found: neither beside the recording nor in the game folder.
  const ProgramRun missing = RunSim({QStringLiteral("--replay"), replay, QStringLiteral("--game-dir"), gameDir});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Не найден файл кампании записи: altar.mmc"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace quorvex
