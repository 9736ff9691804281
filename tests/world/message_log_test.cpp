#include <gtest/gtest.h>

#include "core/game/message_log.h"
#include "core/world/errors.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::W;

struct LogFixture {
  HeadlessHost host;
  Game game{std::make_shared<const Catalogue>(), host};
  TPlayer* me;
  TPlayer* other;
  LogFixture() {
    for (int i = 0; i < 2; ++i) {
      game.Players.push_back(std::make_unique<TPlayer>());
      game.Players.back()->index = i;
    }
    me = game.Players[0].get();
    other = game.Players[1].get();
    game.LocalPlayer = me;
  }
};

TEST(MessageLog, AddressedLinesWithRaisedFirstLetter) {
  LogFixture f;
  LogMessage(f.game, nullptr, W("ёжик вышел"));
  LogMessage(f.game, f.other, "not for this machine");
  LogMessage(f.game, f.me, W("яблоко"));
  LogMessage(f.game, nullptr, "abc");
  LogMessage(f.game, nullptr, "");
  EXPECT_EQ(f.game.log.text, W("Ёжик вышел\r\nЯблоко\r\nAbc\r\n\r\n"));
}

// The first letter of a message is raised by the code page's rules: every
// lower-case letter that has its capital in Windows-1251 is raised, every
// other byte (the micro sign, whose capital is Greek, included) stays.
TEST(MessageLog, FirstLetterIsRaisedOnlyToCapitalsOfTheCodePage) {
  const std::string lower = W("abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъыьэюяёђѓєѕіїјљњћќўџґ");
  const std::string upper = W("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ");
  ASSERT_EQ(lower.size(), upper.size());
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const size_t at = lower.find(c);
    const char expected = at == std::string::npos ? c : upper[at];
    EXPECT_EQ(static_cast<unsigned char>(UpperCp1251(c)), static_cast<unsigned char>(expected))
        << "byte 0x" << std::hex << b;
  }

  LogFixture f;
  LogMessage(f.game, nullptr, W("µ-метр"));
  LogMessage(f.game, nullptr, W("ґанок"));
  LogMessage(f.game, nullptr, W("№ 5"));
  EXPECT_EQ(Utf8FromCp1251(f.game.log.text), "µ-метр\r\nҐанок\r\n№ 5\r\n");
}

TEST(MessageLog, DedicatedServerKeepsOnlyMessagesForEverybody) {
  LogFixture f;
  f.game.LocalPlayer = nullptr;
  LogMessage(f.game, f.me, "x");
  LogMessage(f.game, nullptr, "y");
  EXPECT_EQ(f.game.log.text, "Y\r\n");
}

TEST(MessageLog, StatisticsLineAndScore) {
  TPlayer p;
  p.side = 2;
  p.name = "Ann";
  p.a[3] = 25;
  p.a[7] = 2;
  p.a[5] = 1;
  EXPECT_EQ(Score(p), 3);
  EXPECT_EQ(Utf8FromCp1251(StatisticsLine(p)),
            "[2] Ann - 1+0 смертей, 2 убийств, 0 побед, 0 самоубийств, 25 амулетов монстра "
            "(3 очков)\r\n");
  p.a[4] = 1;
  p.a[8] = 3;
  p.a[6] = 2;
  EXPECT_EQ(Score(p), 2 + 6 + 2 - 1 - 2 - 2);
}

// Names sort by the moment the game began and hold no blanks.
TEST(MessageLog, GameFileStems) {
  struct Case {
    LocalDateTime at;
    bool server;
    std::string campaign, stem;
  };
  const Case cases[] = {
      {{"15.12.2026", 9, 5, 7, 2026, 12, 15}, false, "x.mmc", "2026-12-15_09-05-07_game_x.mmc"},
      {{"1/2/27", 23, 59, 0, 2027, 1, 2}, true, "a b.mmc", "2027-01-02_23-59-00_server_a_b.mmc"},
      {{"", 0, 0, 0, 2026, 3, 4}, false, W("поле:1?.mmc"), W("2026-03-04_00-00-00_game_поле_1_.mmc")},
  };
  for (const Case& c : cases) EXPECT_EQ(GameFileStem(c.at, c.server, c.campaign), c.stem) << c.stem;
}

// A host whose clock is set by the test.
class ClockHost : public HeadlessHost {
 public:
  LocalDateTime LocalNow() override { return now; }
  LocalDateTime now{"15.12.2026", 11, 54, 0, 2026, 12, 15};
};

std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll().toStdString();
}

// The log's name is fixed when its game begins, though it is written when
// the game ends; two games that begin in the same second get _2.
TEST(MessageLog, LogIsNamedFromTheStartOfItsGame) {
  test::TempGameDir dir;
  ClockHost host;
  Game a(std::make_shared<const Catalogue>(), host), b(std::make_shared<const Catalogue>(), host);
  for (Game* g : {&a, &b}) {
    g->GameDir = dir.Path();
    g->CampaignPath = dir.PathOf("map/first.mmc");
    BeginLog(*g);
  }
  host.now.minute = 58;
  host.now.second = 31;
  LogMessage(a, nullptr, "a");
  LogMessage(b, nullptr, "b");
  SaveLog(b);
  SaveLog(a);
  SaveLog(b);  // saved again: the same file
  const QString log = QString::fromStdString(dir.PathOf("Log/"));
  EXPECT_EQ(QDir(log).entryList(QDir::Files),
            (QStringList{"2026-12-15_11-54-00_game_first.mmc.txt", "2026-12-15_11-54-00_game_first.mmc_2.txt"}));
  EXPECT_EQ(ReadFile(log + "2026-12-15_11-54-00_game_first.mmc.txt"), "B\r\n");
  EXPECT_EQ(ReadFile(log + "2026-12-15_11-54-00_game_first.mmc_2.txt"), "A\r\n");

  // A name taken by a recording (another game's) is not a log's either.
  dir.Write("Log/2026-12-15_11-58-31_game_first.mmc.qvr", "");
  Game c(std::make_shared<const Catalogue>(), host);
  c.GameDir = dir.Path();
  c.CampaignPath = dir.PathOf("map/first.mmc");
  BeginLog(c);
  LogMessage(c, nullptr, "c");
  SaveLog(c);
  EXPECT_EQ(ReadFile(log + "2026-12-15_11-58-31_game_first.mmc_2.txt"), "C\r\n");
}

TEST(MessageLog, SaveLogWritesTheWholeText) {
  LogFixture f;
  test::TempGameDir dir;
  f.game.GameDir = dir.Path();
  f.game.CampaignPath = dir.PathOf("map/x.mmc");
  SaveLog(f.game);  // an empty log is not saved
  EXPECT_TRUE(QDir(QString::fromStdString(dir.PathOf("Log"))).isEmpty());
  LogMessage(f.game, nullptr, W("привет"));
  SaveLog(f.game);
  const QStringList files = QDir(QString::fromStdString(dir.PathOf("Log"))).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].endsWith(QStringLiteral("_game_x.mmc.txt"))) << files[0].toStdString();
  EXPECT_FALSE(files[0].contains(QLatin1Char(' '))) << files[0].toStdString();
  QFile file(QString::fromStdString(dir.PathOf("Log/")) + files[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), W("Привет\r\n"));

  // A game folder without Log gets one; a file named Log stands in the way.
  const QString missing = QString::fromStdString(dir.PathOf("missing"));
  f.game.GameDir = dir.PathOf("missing");
  BeginLog(f.game);
  SaveLog(f.game);
  EXPECT_EQ(QDir(missing + QStringLiteral("/Log")).entryList(QDir::Files).size(), 1);
  ASSERT_TRUE(QDir(missing + QStringLiteral("/Log")).removeRecursively());
  dir.Write("missing/Log", "not a folder");
  BeginLog(f.game);
  EXPECT_THROW(SaveLog(f.game), GameError);
}

}  // namespace
}  // namespace quorvex
