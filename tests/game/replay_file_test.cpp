// The replay file: what goes in comes back out, a recording cut off by a
// killed game stays readable, and a damaged or foreign file is refused with
// a message that says what is wrong and where.
#include <QFile>

#include "core/replay/recorder.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"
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

// Each damage gives its own message, with the block and its offset in the
// file where there is one.
TEST(ReplayFile, DamagedAndForeignFilesAreRefusedWithWhatAndWhere) {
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
  std::string strayKind = Records({Header()});
  strayKind += '\x42';
  std::string cutStart = Records({Header(), Start()});
  cutStart.resize(cutStart.size() - 3);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // UTF-8
  };
  const Case cases[] = {
      {"empty", "", "Это не файл записи Quorvex: нет его метки в начале файла."},
      {"foreign", "PK\x03\x04 and so on", "Это не файл записи Quorvex: нет его метки в начале файла."},
      {"newer", with(good, 4, '\x02'), "Запись сделана в формате другой версии: 2"},
      {"no blocks", ReplayPreamble(), "Запись пуста: в файле нет ни одного блока."},
      {"cut in a block's length", good.substr(0, second + 2),
       "Запись обрывается в заголовке блока (блок 2, смещение " + std::to_string(second) + ")."},
      {"cut inside a block", good.substr(0, good.size() - 1),
       "Запись обрывается внутри блока (блок 2, смещение " + std::to_string(second) + ")."},
      {"a packed byte changed", with(good, good.size() - 6, static_cast<char>(good[good.size() - 6] ^ 0x20)),
       "Запись повреждена: блок не распаковывается (блок 2, смещение " + std::to_string(second) + ")."},
      {"unpacked length too large", hugeClaim,
       "Запись повреждена: неверная длина блока (блок 2, смещение " + std::to_string(second) + ")."},
      {"block length zero", zeroLength,
       "Запись повреждена: неверная длина блока (блок 2, смещение " + std::to_string(second) + ")."},
      {"unknown record", File({strayKind}), "Запись повреждена: неизвестный вид записи (блок 1, смещение 6, байт "},
      {"record cut", File({cutStart}), "Запись повреждена: запись обрывается (блок 1, смещение 6, байт "},
      {"no header", File({Records({Start()})}), "Запись повреждена: нет заголовка (блок 1, смещение 6, байт "},
      {"second header", File({Records({Header(), Header()})}), "Запись повреждена: второй заголовок"},
      {"after the end", File({Records({Header(), ReplayEnd{}, Tick()})}),
       "Запись повреждена: запись после конца записи"},
  };
  for (const Case& c : cases) {
    try {
      ParseReplay(c.bytes);
      ADD_FAILURE() << c.what << ": read as good";
    } catch (const GameError& e) {
      const std::string got = Utf8FromCp1251(e.what());
      EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.what << "\n got: " << got << "\nwant: " << c.message;
    }
  }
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

}  // namespace
}  // namespace quorvex
