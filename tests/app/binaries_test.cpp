// The real programs, run as a user runs them.
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun RunProgram(const std::string& program, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(test::BuiltGameDir() + "/" + program), arguments);
  ProgramRun run;
  if (!process.waitForFinished(60000)) return run;
  run.status = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

TEST(Simulator, LoadsTheShippedCampaign) {
  const ProgramRun run = RunProgram("quorvex-sim", {QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("map 0 "), std::string::npos) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(Simulator, ReportsErrorsInUtf8) {
  test::TempGameDir dir;
  dir.Write("map/bad.mmc", "Map~\r\nO 1 0 1 1 0 0 0 0 0 0\r\n");
  const QString bad = QString::fromStdString(dir.PathOf("map/bad.mmc"));
  struct Case {
    QStringList arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{bad}, 1, "Ошибка в файле кампании, строка 2: строка O стоит до первой строки # карты\n"},
      {{QString::fromStdString(dir.PathOf("map/none.mmc"))}, 1,
       "Не удается открыть файл: " + dir.PathOf("map/none.mmc") + "\n"},
      {{QStringLiteral("--game-dir"), QString::fromStdString(dir.Path()), bad}, 1,
       "Не удалось загрузить рисунок: " + dir.PathOf("pic/wall0.bmp") + "\n"},
      {{}, 2, "usage: quorvex-sim [--game-dir DIR] CAMPAIGN.mmc\n"},
      {{QStringLiteral("--game-dir")}, 2, "usage: quorvex-sim [--game-dir DIR] CAMPAIGN.mmc\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram("quorvex-sim", c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.err, c.err) << c.arguments.join(' ').toStdString();
  }
}

TEST(Game, StartsWithTheShippedCampaign) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex"),
                {QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc")});
  ASSERT_TRUE(process.waitForStarted(10000));
  std::string out;
  for (int i = 0; i < 100 && out.find("Объектов:") == std::string::npos; ++i) {
    process.waitForReadyRead(200);
    out += process.readAllStandardOutput().toStdString();
  }
  EXPECT_NE(out.find("Кампания: "), std::string::npos) << out;
  EXPECT_NE(out.find("Объектов:"), std::string::npos) << out;
  EXPECT_EQ(process.state(), QProcess::Running);  // the window stays open
  process.kill();
  process.waitForFinished(10000);
}

}  // namespace
}  // namespace quorvex
