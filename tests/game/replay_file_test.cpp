// The replay file: what goes in comes back out, a recording cut off by a
// killed game stays readable, and a damaged or foreign file is refused with
// a message that says what is wrong and where.
#include <QDir>
#include <QFile>

#include "core/replay/recorder.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"
#include "core/game/message_log.h"
#include "tests/game/scenario.h"

namespace quorvex {
namespace {

using test::W;

std::string Records(const std::vector<ReplayRecord>& records) {
  std::string out;
  for (const ReplayRecord& r : records) EncodeRecord(r, out);
  return out;
}

ReplayHeader Header() {
  ReplayHeader h;
  h.campaign = W("поле.mmc");
  h.campaignDigest = Md5Of("campaign");
  h.exeDigest = Md5Of("program");
  h.scriptDigest = Md5Of("script");
  h.machine = MachineKind::Client;
  h.started = "15.12.2026 11:55:00";
  return h;
}

ReplayStart Start() {
  ReplayStart s;
  s.restart = true;
  s.seed = 0xDEADBEEF;
  s.map = 2;
  s.isHost = false;
  s.serverMode = false;
  s.ownSlot = 1;
  s.friendlyFire = true;
  s.speed = 55;
  s.slots = {{"Host", 1, 3, true}, {W("Вася"), 2, 0, false}, {"", 0, 0, false}};
  return s;
}

ReplayTick Tick() {
  ReplayTick t;
  t.message.flags = TickFriendlyFire;
  t.message.seed = 123456;
  t.words = 3;
  t.message.inputs[0] = static_cast<int16_t>(0xFFF9);
  t.message.inputs[1] = -1;
  t.message.inputs[2] = 0x0011;
  return t;
}

std::string File(const std::vector<std::string>& blocks) {
  std::string file = ReplayPreamble();
  for (const std::string& b : blocks) file += PackBlock(b);
  return file;
}

TEST(ReplayFile, EveryRecordComesBackAsWritten) {
  const std::string file = File({Records({Header(), ReplayConnections{0x8001}, Start(), Tick(), ReplayAnswer{W("Имя")}}),
                                 Records({ReplayHash{25, 24, 0x0123456789ABCDEFull}, ReplayTickCount{-7},
                                          ReplayMapStart{26, 1}, ReplayEnd{}})});
  const Replay r = ParseReplay(file);
  EXPECT_EQ(r.header.program, "Quorvex v0.15");
  EXPECT_EQ(r.header.campaign, W("поле.mmc"));
  EXPECT_EQ(r.header.campaignDigest, Md5Of("campaign"));
  EXPECT_EQ(r.header.exeDigest, Md5Of("program"));
  EXPECT_EQ(r.header.scriptDigest, Md5Of("script"));
  EXPECT_EQ(r.header.machine, MachineKind::Client);
  EXPECT_EQ(r.header.started, "15.12.2026 11:55:00");
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.steps, 1);
  ASSERT_EQ(r.records.size(), 7u);
  EXPECT_EQ(std::get<ReplayConnections>(r.records[0]).mask, 0x8001);
  const auto& s = std::get<ReplayStart>(r.records[1]);
  EXPECT_EQ(std::tie(s.restart, s.seed, s.map, s.isHost, s.serverMode, s.ownSlot, s.friendlyFire, s.speed),
            std::make_tuple(true, 0xDEADBEEFu, 2, false, false, 1, true, 55));
  ASSERT_EQ(s.slots.size(), 3u);
  EXPECT_EQ(std::tie(s.slots[1].name, s.slots[1].side, s.slots[1].character, s.slots[1].connected),
            std::make_tuple(W("Вася"), 2, 0, false));
  EXPECT_EQ(std::tie(s.slots[0].name, s.slots[0].side, s.slots[0].character, s.slots[0].connected),
            std::make_tuple(std::string("Host"), 1, 3, true));
  const auto& t = std::get<ReplayTick>(r.records[2]);
  EXPECT_EQ(t.words, 3);
  EXPECT_EQ(t.message.flags, TickFriendlyFire);
  EXPECT_EQ(t.message.seed, 123456u);
  EXPECT_EQ(t.message.inputs, Tick().message.inputs);
  EXPECT_EQ(std::get<ReplayAnswer>(r.records[3]).text, W("Имя"));
  const auto& h = std::get<ReplayHash>(r.records[4]);
  EXPECT_EQ(std::tie(h.step, h.tickCount, h.hash), std::make_tuple(25, 24, 0x0123456789ABCDEFull));
  EXPECT_EQ(std::get<ReplayTickCount>(r.records[5]).value, -7);
  const auto& m = std::get<ReplayMapStart>(r.records[6]);
  EXPECT_EQ(std::tie(m.step, m.map), std::make_tuple(26, 1));
}

// A file that is not a recording, or whose header cannot be read, is refused
// with a message that says what is wrong and where; damage after the header
// ends the recording there: what was read before stays, and the damage is
// named with its block and that block's offset in the file.
TEST(ReplayFile, DamageEndsTheRecordingWhereItIs) {
  const std::string good = File({Records({Header(), Start()}), Records({Tick(), Tick()})});
  const size_t second = ReplayPreambleSize + PackBlock(Records({Header(), Start()})).size();
  auto with = [](std::string bytes, size_t at, char c) {
    bytes[at] = c;
    return bytes;
  };
  std::string hugeClaim = good;  // the unpacked length leads the packed bytes, big-endian
  hugeClaim[second + 4] = '\x7F';
  std::string zeroLength = good;
  zeroLength.replace(second, 4, std::string(4, '\0'));
  std::string strayKind = Records({Header(), Start()});
  strayKind += '\x42';
  std::string cutStart = Records({Header(), Start()});
  cutStart.resize(cutStart.size() - 3);
  const std::string inBlock2 = " (блок 2, смещение " + std::to_string(second) + ").";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // UTF-8, its beginning
    int32_t block = 0;    // 0: refused; else the damaged block
    size_t records = 0;   // records read before the damage
  };
  const Case cases[] = {
      {"empty", "", "Это не файл записи Quorvex: нет его метки в начале файла."},
      {"foreign", "PK\x03\x04 and so on", "Это не файл записи Quorvex: нет его метки в начале файла."},
      {"newer", with(good, 4, '\x02'), "Запись сделана в формате другой версии: 2"},
      {"no blocks", ReplayPreamble(), "Запись пуста: в файле нет ни одного блока."},
      {"no header", File({Records({Start()})}), "Запись повреждена: нет заголовка (блок 1, смещение 6, байт "},
      {"first block unpacks not", with(good, second - 6, static_cast<char>(good[second - 6] ^ 0x20)),
       "Запись повреждена: блок не распаковывается (блок 1, смещение 6)."},
      {"cut in a block's length", good.substr(0, second + 2), "Запись обрывается в заголовке блока" + inBlock2, 2, 1},
      {"cut inside a block", good.substr(0, good.size() - 1), "Запись обрывается внутри блока" + inBlock2, 2, 1},
      {"a packed byte changed", with(good, good.size() - 6, static_cast<char>(good[good.size() - 6] ^ 0x20)),
       "Запись повреждена: блок не распаковывается" + inBlock2, 2, 1},
      {"unpacked length too large", hugeClaim, "Запись повреждена: неверная длина блока" + inBlock2, 2, 1},
      {"block length zero", zeroLength, "Запись повреждена: неверная длина блока" + inBlock2, 2, 1},
      {"unknown record", File({strayKind}), "Запись повреждена: неизвестный вид записи (блок 1, смещение 6, байт ", 1,
       1},
      {"record cut", File({cutStart}), "Запись повреждена: запись обрывается (блок 1, смещение 6, байт ", 1, 0},
      {"second header", File({Records({Header(), Start(), Header()})}), "Запись повреждена: второй заголовок", 1, 1},
      {"after the end", File({Records({Header(), Start(), ReplayEnd{}, Tick()})}),
       "Запись повреждена: запись после конца записи", 1, 1},
  };
  for (const Case& c : cases) {
    try {
      const Replay r = ParseReplay(c.bytes);
      ASSERT_NE(c.block, 0) << c.what << ": read";
      ASSERT_TRUE(r.damage.has_value()) << c.what;
      const std::string got = Utf8FromCp1251(r.damage->message);
      EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.what << "\n got: " << got << "\nwant: " << c.message;
      EXPECT_EQ(r.damage->block, c.block) << c.what;
      EXPECT_EQ(r.damage->offset, c.block == 1 ? 6 : static_cast<int64_t>(second)) << c.what;
      EXPECT_EQ(r.records.size(), c.records) << c.what;
      EXPECT_EQ(r.steps, 0) << c.what;
      EXPECT_EQ(r.header.campaign, W("поле.mmc")) << c.what;
    } catch (const GameError& e) {
      EXPECT_EQ(c.block, 0) << c.what << ": refused: " << Utf8FromCp1251(e.what());
      const std::string got = Utf8FromCp1251(e.what());
      EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.what << "\n got: " << got << "\nwant: " << c.message;
    }
  }
}

// Qt's messages while a recording is read.
struct CapturedMessages {
  static inline QStringList lines;
  static void Handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; }
  QtMessageHandler previous = qInstallMessageHandler(&Handler);
  CapturedMessages() { lines.clear(); }
  ~CapturedMessages() { qInstallMessageHandler(previous); }
};

// One flipped byte in a late block loses that block only: the blocks before
// it are read whole, and nothing of the unpacking's own complaints reaches
// the terminal, while other messages still do.
TEST(ReplayFile, AFlippedByteLosesOnlyItsBlockAndStaysQuiet) {
  std::vector<std::string> blocks{Records({Header(), Start()})};
  for (int b = 0; b < 5; ++b) blocks.push_back(Records({Tick(), Tick(), Tick()}));
  std::string file = File(blocks);
  size_t fifth = ReplayPreambleSize;
  for (int b = 0; b < 4; ++b) fifth += PackBlock(blocks[b]).size();
  const size_t flipped = fifth + 12;
  file[flipped] = static_cast<char>(file[flipped] ^ 0x01);

  CapturedMessages captured;
  const Replay r = ParseReplay(file);
  qWarning("a message of the game's own");
  EXPECT_EQ(captured.lines, QStringList{QStringLiteral("a message of the game's own")});
  ASSERT_TRUE(r.damage.has_value());
  EXPECT_EQ(r.damage->block, 5);
  EXPECT_EQ(r.damage->offset, static_cast<int64_t>(fifth));
  EXPECT_EQ(r.steps, 9);  // three blocks of three ticks
  EXPECT_EQ(r.records.size(), 10u);
  EXPECT_FALSE(r.ended);
}

// A recorder of a scenario game whose file is read while it records.
struct RecordedGame : scenario::Scenario {
  std::string path;
  std::unique_ptr<ReplayRecorder> recorder;

  RecordedGame() {
    setup.seed = 4;
    Start(scenario::Campaign({}, {"O 7 0 6 2 5 0 0 0 0 0", "S 0 0 2 2"}));
    path = dir.PathOf("Log/game.qvr");
    recorder = std::make_unique<ReplayRecorder>(path, ReplayHeaderOf(g, MachineKind::Host));
    GameSetup start = g.setup;
    recorder->Start(g, start, false);
    recorder->Started(g);
  }
  void Record(int from, int to) {
    for (int n = from; n <= to; ++n) {
      const TickMessage message = HeadlessTick(g, setup, n, NoInputs());
      recorder->BeforeStep(g, message);
      WorldStep(g, message);
      recorder->AfterStep(g);
    }
  }
  std::string Bytes() const {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }
};

TEST(ReplayFile, AKilledGameLeavesItsStepsUpToTheLastHash) {
  RecordedGame game;
  game.Record(1, 60);
  // Killed now: what is in the file is all that stays.
  const Replay cut = ParseReplay(game.Bytes());
  EXPECT_FALSE(cut.ended);
  EXPECT_EQ(cut.steps, 50);
  game.recorder->Close(game.g);
  const Replay whole = ParseReplay(game.Bytes());
  EXPECT_TRUE(whole.ended);
  EXPECT_EQ(whole.steps, 60);
  // Hashes after the start and after every 25th step.
  std::vector<int32_t> hashedAt;
  for (const ReplayRecord& record : whole.records) {
    if (const auto* hash = std::get_if<ReplayHash>(&record)) hashedAt.push_back(hash->step);
  }
  EXPECT_EQ(hashedAt, (std::vector<int32_t>{0, 25, 50}));
}

// The recorder only watches: a recorded game and one that is not step alike.
TEST(ReplayFile, RecordingLeavesTheWorldAsItWas) {
  RecordedGame recorded;
  scenario::Scenario plain;
  plain.setup.seed = 4;
  plain.Start(scenario::Campaign({}, {"O 7 0 6 2 5 0 0 0 0 0", "S 0 0 2 2"}));
  for (int n = 1; n <= 40; ++n) {
    StepInputs walk = NoInputs();
    walk[0] = scenario::Move(n < 20 ? 1 : 2);
    const TickMessage message = HeadlessTick(plain.g, plain.setup, n, walk);
    recorded.recorder->BeforeStep(recorded.g, message);
    WorldStep(recorded.g, message);
    recorded.recorder->AfterStep(recorded.g);
    WorldStep(plain.g, message);
    ASSERT_EQ(WorldHash(recorded.g), WorldHash(plain.g)) << n;
  }
}

// A host as the network's is for a game played alone: closing its own
// client leaves it without connections, and it sets its count back to 0.
class ClosingHost : public HeadlessHost {
 public:
  void CloseClientConnection() override {
    HeadlessHost::CloseClientConnection();
    game->SlotSockets.fill(-1);
    game->TickCount = 0;
  }
  LocalDateTime LocalNow() override { return now; }
  Game* game = nullptr;
  LocalDateTime now{"15.12.2026", 11, 54, 0, 2026, 12, 15};
};

// The winning step of a campaign played alone closes the connection within
// the step; the hash recorded for that step sees the host's changes, and the
// replay makes them too, so the recording verifies.
TEST(ReplayFile, AStepInWhichTheHostDropsItsClientVerifies) {
  test::TempGameDir dir;
  // The figure walks right into the goal four cells away: from step 19 on,
  // it reaches it in step 25, a step whose hash is recorded.
  dir.Write("map/goal.mmc", scenario::Campaign({}, {"O 24 0 6 2 0 0 0 0 0 0", "S 0 0 2 2"}));
  ClosingHost host;
  Game g(test::ShippedCatalogue(), host);
  host.game = &g;
  g.GameDir = dir.Path();
  g.CampaignPath = dir.PathOf("map/goal.mmc");
  g.IsHost = true;
  g.GameRunning = true;
  g.SlotSockets[0] = 1;
  LoadCampaign(g);
  const std::string path = dir.PathOf("Log/goal.qvr");
  {
    ReplayRecorder recorder(path, ReplayHeaderOf(g, MachineKind::Host));
    GameSetup setup;
    setup.roster.push_back(LobbySlot{"Solo", 1, 0, 1});
    recorder.Start(g, setup, false);
    StartGame(g, setup, false);
    recorder.Started(g);
    HeadlessSetup headless;
    for (int n = 1; n <= 40 && host.timerRunning; ++n) {
      StepInputs inputs = NoInputs();
      if (n >= 19) inputs[0] = scenario::Move(DirRight);
      const TickMessage message = HeadlessTick(g, headless, n, inputs);
      recorder.BeforeStep(g, message);
      WorldStep(g, message);
      recorder.AfterStep(g);
    }
    ASSERT_TRUE(host.clientClosed);
    ASSERT_EQ(recorder.Steps(), ReplayHashEvery);
    recorder.Close(g);
  }
  const Replay replay = ReadReplayFile(path);
  ReplayRun run(replay, test::ShippedCatalogue(), g.CampaignPath);
  run.RunTo(replay.steps);
  run.Step();  // what follows the last step
  EXPECT_FALSE(run.Mismatch().has_value()) << run.Mismatch()->what;
  EXPECT_EQ(run.HashesChecked(), 2);  // after the start and after the winning step
  EXPECT_EQ(run.game().TickCount, 0);
}

std::string Contents(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll().toStdString();
}

// A recording and the text log of the game it begins with share their name,
// taken from the moment that game began though the log is written when it
// ends; a second machine of the folder that begins in the same second gets
// _2 for both. A restart's game has a log named from the restart.
TEST(ReplayFile, RecordingAndLogOfAGameShareTheirName) {
  test::TempGameDir dir;
  dir.Write("map/t.mmc", scenario::Campaign({}, {"S 0 0 2 2"}));
  ClosingHost host;
  std::vector<std::unique_ptr<Game>> games;
  std::vector<std::unique_ptr<ReplayRecorder>> recorders;
  GameSetup setup;
  setup.roster.push_back(LobbySlot{"Solo", 1, 0, 1});
  for (const char* text : {"first", "second"}) {
    auto g = std::make_unique<Game>(test::ShippedCatalogue(), host);
    g->GameDir = dir.Path();
    g->CampaignPath = dir.PathOf("map/t.mmc");
    g->IsHost = true;
    g->GameRunning = true;
    LoadCampaign(*g);
    recorders.push_back(OpenRecording(*g, MachineKind::Host));
    ASSERT_NE(recorders.back(), nullptr);
    StartGame(*g, setup, false);
    LogMessage(*g, nullptr, text);
    games.push_back(std::move(g));
  }
  host.now.minute = 57;  // the games end later: a restart saves their logs
  for (auto& g : games) {
    LoadCampaign(*g);
    StartGame(*g, setup, false);
    LogMessage(*g, nullptr, "again");
  }
  host.now.minute = 59;
  for (auto& g : games) SaveLog(*g);  // as the program's end saves it
  for (auto& r : recorders) r->Close(*games[0]);

  const std::string log = dir.PathOf("Log/");
  EXPECT_EQ(recorders[0]->Path(), log + "2026-12-15_11-54-00_game_t.mmc.qvr");
  EXPECT_EQ(recorders[1]->Path(), log + "2026-12-15_11-54-00_game_t.mmc_2.qvr");
  EXPECT_EQ(QDir(QString::fromStdString(log)).entryList(QDir::Files),
            (QStringList{"2026-12-15_11-54-00_game_t.mmc.qvr", "2026-12-15_11-54-00_game_t.mmc.txt",
                         "2026-12-15_11-54-00_game_t.mmc_2.qvr", "2026-12-15_11-54-00_game_t.mmc_2.txt",
                         "2026-12-15_11-57-00_game_t.mmc.txt", "2026-12-15_11-57-00_game_t.mmc_2.txt"}));
  // Each first game's log, its statistics (the restart's load wrote them) after it.
  EXPECT_EQ(Contents(log + "2026-12-15_11-54-00_game_t.mmc.txt").rfind("First\r\n[1] Solo - ", 0), 0u);
  EXPECT_EQ(Contents(log + "2026-12-15_11-54-00_game_t.mmc_2.txt").rfind("Second\r\n[1] Solo - ", 0), 0u);
  EXPECT_EQ(Contents(log + "2026-12-15_11-57-00_game_t.mmc.txt"), "Again\r\n");
}

}  // namespace
}  // namespace quorvex
