// The real programs, run as a user runs them.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun RunProgram(const std::string& program, const QStringList& arguments,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(test::BuiltGameDir() + "/" + program), arguments);
  ProgramRun run;
  if (!process.waitForFinished(60000)) return run;
  run.status = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = test::WithoutSanitizerNotes(process.readAllStandardError().toStdString());
  return run;
}

QString ShippedCampaign() { return QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc"); }

TEST(Simulator, RunsTheShippedCampaign) {
  test::TempGameDir dir;
  dir.Write("in.txt", "# walk right, then down\n1 0 0xFFF9\n3 0 0xFFF9\n5 0 65530\n");
  const QStringList arguments = {ShippedCampaign(), QStringLiteral("--ticks"), QStringLiteral("6"),
                                 QStringLiteral("--input"), QString::fromStdString(dir.PathOf("in.txt")),
                                 QStringLiteral("--hash"), QStringLiteral("--log"), QStringLiteral("--state")};
  const ProgramRun run = RunProgram("quorvex-sim", arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const QStringList lines = QString::fromStdString(run.out).split('\n');
  ASSERT_GE(lines.size(), 8);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 [0-9a-f]{16}$").arg(i + 1)).match(lines[i]).hasMatch())
        << lines[i].toStdString();
  }
  EXPECT_NE(run.out.find("Добро пожаловать"), std::string::npos) << run.out;  // the start section's msg
  const qsizetype json = run.out.find("{\"tick\":6,");
  ASSERT_NE(json, std::string::npos) << run.out;
  const QJsonDocument state = QJsonDocument::fromJson(QByteArray::fromStdString(run.out.substr(json)));
  ASSERT_TRUE(state.isObject());
  EXPECT_EQ(state["players"][0]["name"].toString(), QStringLiteral("Player1"));
  EXPECT_EQ(state["maps"][0]["levels"][0]["cells"].toArray().size(), 23);

  const ProgramRun again = RunProgram("quorvex-sim", arguments);
  EXPECT_EQ(again.out, run.out);  // the same run gives the same world
}

TEST(Simulator, ReportsErrorsInUtf8) {
  test::TempGameDir dir;
  dir.Write("map/bad.mmc", "Map~\r\nO 1 0 1 1 0 0 0 0 0 0\r\n");
  dir.Write("map/nostart.mmc", "Map~\r\n#\r\n$\r\n");
  dir.Write("map/script.mmc", "Map~\r\n#\r\nS 0 0 2 2\r\n$\r\n");
  dir.Write("map/script.mmc.txt", "msg 'ok'; mov x, 1;");
  dir.Write("in.txt", "1 0 0xFFF9 7\n");
  const QString bad = QString::fromStdString(dir.PathOf("map/bad.mmc"));
  const std::string usage = "Использование: quorvex-sim [параметры] КАМПАНИЯ.mmc";
  struct Case {
    QStringList arguments;
    int status;
    std::string err;  // the start of stderr
  };
  const Case cases[] = {
      {{bad}, 1, "Ошибка в файле кампании, строка 2: строка O стоит до первой строки # карты\n"},
      {{QString::fromStdString(dir.PathOf("map/none.mmc"))}, 1,
       "Не удается открыть файл: " + dir.PathOf("map/none.mmc") + "\n"},
      {{QStringLiteral("--game-dir"), QString::fromStdString(dir.Path()), bad}, 1,
       "Не удалось загрузить рисунок: " + dir.PathOf("pic/wall0.bmp") + "\n"},
      {{QString::fromStdString(dir.PathOf("map/nostart.mmc"))}, 1, "Карта не содержит точки старта.\n"},
      {{QString::fromStdString(dir.PathOf("map/script.mmc"))}, 1, "(16) Неопознанный идентификатор: x\n"},
      {{}, 2, usage},
      {{QStringLiteral("--game-dir")}, 2, "quorvex-sim: после --game-dir нужно значение\n" + usage},
      {{ShippedCampaign(), QStringLiteral("--slots"), QStringLiteral("17")}, 2,
       "quorvex-sim: --slots принимает число от 1 до 16\n"},
      {{ShippedCampaign(), QStringLiteral("--local"), QStringLiteral("1")}, 2,
       "quorvex-sim: --local называет место за пределами --slots\n"},
      {{ShippedCampaign(), QStringLiteral("--bogus")}, 2, "quorvex-sim: неизвестный параметр --bogus\n"},
      {{ShippedCampaign(), QStringLiteral("--input"), QString::fromStdString(dir.PathOf("in.txt"))}, 2,
       "quorvex-sim: " + dir.PathOf("in.txt") + ":1: ожидается \"ТАКТ МЕСТО СЛОВО\"\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram("quorvex-sim", c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.arguments.join(' ').toStdString();
  }
}

TEST(Simulator, CommandsRunAfterTheStartSection) {
  const ProgramRun run = RunProgram(
      "quorvex-sim", {ShippedCampaign(), QStringLiteral("--command"), QStringLiteral("msg 'раз';"),
                      QStringLiteral("--command"), QStringLiteral("msg owner.pname;"),
                      QStringLiteral("--command"), QStringLiteral("bad command;"), QStringLiteral("--log")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Раз\nPlayer1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Ошибка + рассинхронизация: ("), std::string::npos) << run.err;
}

// Two maps of one level: the figure starts one step left of the map's goal.
constexpr const char* TwoGoals =
    "First~\r\n#\r\nO 24 0 3 2 0 0 0 0 0 0\r\nS 0 0 2 2\r\n$\r\n"
    "Second~\r\n#\r\nO 24 1 3 2 0 0 0 0 0 0\r\nS 0 0 2 2\r\n$\r\n";

TEST(Simulator, SaysWhenAMapGoalIsReached) {
  test::TempGameDir dir;
  dir.Write("map/goals.mmc", TwoGoals);
  dir.Write("right.txt", "1 0 0xFFF9\n3 0 0xFFF9\n");
  const QString campaign = QString::fromStdString(dir.PathOf("map/goals.mmc"));
  const QString right = QString::fromStdString(dir.PathOf("right.txt"));
  struct Case {
    QStringList arguments;
    int status;
    std::string err;  // all of stderr
  };
  const Case cases[] = {
      // The goal of the first map starts the second, where the run goes on
      // to the second goal, which ends the campaign.
      {{"--ticks", "5", "--input", right}, 0, "goal 1 0 First\ngoal 3 1 Second\n"},
      // Asked for, the run ends at the goal.
      {{"--ticks", "5", "--input", right, "--expect-goal"}, 0, "goal 1 0 First\n"},
      // The last map's goal ends the campaign of one player.
      {{"--ticks", "5", "--input", right, "--map", "1", "--expect-goal"}, 0, "goal 1 1 Second\n"},
      // No goal: a distinct status only when one was asked for.
      {{"--ticks", "5"}, 0, ""},
      {{"--ticks", "5", "--expect-goal"}, 3, ""},
      {{"--ticks", "5", "--map", "1", "--expect-goal"}, 3, ""},
      // Two players: the goal of the last map starts the first again, where
      // the second step reaches its goal too.
      {{"--ticks", "5", "--input", right, "--map", "1", "--slots", "2"}, 0,
       "goal 1 1 Second\ngoal 3 0 First\n"},
      {{"--map", "2"}, 1, "Карта не содержит точки старта.\n"},
      {{"--map", "x"}, 2, "quorvex-sim: --map принимает число от 0 до 2147483647\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram("quorvex-sim", QStringList{campaign} + c.arguments);
    const std::string what = c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
    EXPECT_EQ(run.err.substr(0, c.status == 2 ? c.err.size() : std::string::npos), c.err) << what;
  }

  // The run stops at the goal: the second map's start section never ran.
  dir.Write("map/goals.mmc.txt", "msg 'старт';");
  const ProgramRun stopped = RunProgram(
      "quorvex-sim", {campaign, "--ticks", "5", "--input", right, "--expect-goal", "--log", "--state"});
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_NE(stopped.out.find("{\"tick\":1,"), std::string::npos) << stopped.out;
}

TEST(Simulator, LogKeepsCharactersOfCodeZero) {
  test::TempGameDir dir;
  dir.Write("map/zero.mmc", "Map~\r\n#\r\nS 0 0 2 2\r\n$\r\n");
  dir.Write("map/zero.mmc.txt", "msg 'a'#0'b'; msg 'after';\r\n");
  const ProgramRun run = RunProgram("quorvex-sim", {QString::fromStdString(dir.PathOf("map/zero.mmc")), "--log"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string("A\0b\nAfter\n", 10));
}

// The environment of a machine without a display.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  return env;
}

// Asked what it takes or which version it is, a program answers on stdout
// and does nothing else, display or none: status 0, nothing on stderr.
TEST(Programs, AnswerHelpAndVersion) {
  const std::string version = QUORVEX_VERSION;
  struct Case {
    const char* program;
    QStringList arguments;
    std::string out;  // the start of stdout
  };
  const Case cases[] = {
      {"quorvex", {"--help"}, "Использование: quorvex [КАМПАНИЯ [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]]\n"},
      {"quorvex", {"-h"}, "Использование: quorvex [КАМПАНИЯ"},
      {"quorvex", {ShippedCampaign(), "6000", "--help"}, "Использование: quorvex [КАМПАНИЯ"},
      {"quorvex", {"--version"}, "quorvex " + version + "\n"},
      {"quorvex-bot", {"--help"}, "Использование: quorvex-bot [параметры] КАМПАНИЯ.mmc\n"},
      {"quorvex-bot", {ShippedCampaign(), "--bots", "2", "-h"}, "Использование: quorvex-bot"},
      {"quorvex-bot", {"--version"}, "quorvex-bot " + version + "\n"},
      {"quorvex-server", {"--help"},
       "Использование: quorvex-server КАМПАНИЯ [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]"},
      {"quorvex-server", {ShippedCampaign(), "6000", "--log-format", "json", "-h"}, "Использование: quorvex-server"},
      {"quorvex-server", {"--version"}, "quorvex-server " + version + "\n"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.program) + " " + c.arguments.join(' ').toStdString();
    const ProgramRun run = RunProgram(c.program, c.arguments, WithoutDisplay());
    EXPECT_EQ(run.status, 0) << what << "\n" << run.err;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << what;
    EXPECT_EQ(run.err, "") << what;
  }
  // --version says nothing more.
  EXPECT_EQ(RunProgram("quorvex", {"--version"}).out, "quorvex " + version + "\n");
  EXPECT_EQ(RunProgram("quorvex-bot", {"--version"}).out, "quorvex-bot " + version + "\n");
  EXPECT_EQ(RunProgram("quorvex-server", {"--version"}).out, "quorvex-server " + version + "\n");
}

// The programs that draw nothing load no window system or image library,
// not even through another library: a server machine needs none.
TEST(Programs, ServerBotAndSimulatorNeedNoGuiLibraries) {
  for (const char* program : {"quorvex-server", "quorvex-bot", "quorvex-sim"}) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QString::fromStdString(test::BuiltGameDir() + "/" + program)});
    ASSERT_TRUE(ldd.waitForFinished(20000)) << program;
    ASSERT_EQ(ldd.exitCode(), 0) << program;
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core.so"))) << program << "\n" << libraries.toStdString();
    for (const char* gui : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia", "libGL", "libEGL", "libX11",
                            "libxcb", "libfontconfig", "libfreetype", "libSDL2"}) {
      EXPECT_FALSE(libraries.contains(QString::fromLatin1(gui))) << program << " needs " << gui;
    }
  }
  // The game itself does: the check would see one if it were there.
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {QString::fromStdString(test::BuiltGameDir() + "/quorvex")});
  ASSERT_TRUE(ldd.waitForFinished(20000));
  EXPECT_TRUE(ldd.readAllStandardOutput().contains("libQt6Gui"));
}

// The hint printed without a display shows the command the user would type:
// an installed game by its name when the PATH finds it, else by its path,
// with the tutorial of its share folder; a game run from its build folder by
// the path it was started by, with the tutorial beside it.
TEST(Game, WithoutADisplayNamesTheProgramAsItIsRun) {
  test::TempGameDir tree;
  const QString root = QFileInfo(QString::fromStdString(tree.Path())).canonicalFilePath();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("share/quorvex/pic")));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(test::BuiltGameDir() + "/quorvex"), root + "/bin/quorvex"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(test::BuiltGameDir() + "/pic/objects.txt"),
                          root + "/share/quorvex/pic/objects.txt"));
  const std::string installed = root.toStdString();
  const std::string built = QFileInfo(QString::fromStdString(test::BuiltGameDir())).canonicalFilePath().toStdString();

  QProcessEnvironment onPath = WithoutDisplay();
  onPath.insert(QStringLiteral("PATH"), root + "/bin:" + onPath.value(QStringLiteral("PATH")));
  struct Case {
    std::string program;
    QProcessEnvironment env;
    std::string hint;
  };
  const Case cases[] = {
      {installed + "/bin/quorvex", onPath, "xvfb-run -a quorvex " + installed + "/share/quorvex/map/tutorial.mmc\n"},
      {installed + "/bin/quorvex", WithoutDisplay(),
       "xvfb-run -a " + installed + "/bin/quorvex " + installed + "/share/quorvex/map/tutorial.mmc\n"},
      {built + "/quorvex", WithoutDisplay(), "xvfb-run -a " + built + "/quorvex " + built + "/map/tutorial.mmc\n"},
  };
  for (const Case& c : cases) {
    QProcess process;
    process.setProcessEnvironment(c.env);
    process.start(QString::fromStdString(c.program), {});
    ASSERT_TRUE(process.waitForFinished(20000)) << c.program;
    EXPECT_EQ(process.exitCode(), 1) << c.program;
    const std::string err = test::WithoutSanitizerNotes(process.readAllStandardError().toStdString());
    EXPECT_NE(err.find("  " + c.hint), std::string::npos) << c.program << "\n" << err;
  }
}

// A campaign named on the command line that is not there: the game says so
// on stderr (and in a box) instead of only showing the open dialog.
TEST(Game, SaysWhenTheCampaignNamedIsMissing) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex"), {QStringLiteral("/no/such/campaign.mmc")});
  ASSERT_TRUE(process.waitForStarted(10000));
  QByteArray err;
  QElapsedTimer clock;
  clock.start();
  while (!err.contains("/no/such/campaign.mmc") && clock.elapsed() < 20000 && process.state() == QProcess::Running) {
    process.waitForReadyRead(200);
    err += process.readAllStandardError();
  }
  process.kill();
  process.waitForFinished(10000);
  EXPECT_NE(err.toStdString().find("quorvex: Файл кампании не найден: /no/such/campaign.mmc\n"), std::string::npos)
      << err.toStdString();
}

TEST(Game, WithoutADisplaySaysHowToRunIt) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex"),
                {QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc")});
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 1);
  const std::string err = test::WithoutSanitizerNotes(process.readAllStandardError().toStdString());
  EXPECT_NE(err.find("дисплей не найден"), std::string::npos) << err;
  EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
}

TEST(Game, OpensTheShippedCampaignAndWaitsInTheLobby) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex"),
                {QString::fromStdString(test::BuiltGameDir() + "/map/first.mmc")});
  ASSERT_TRUE(process.waitForStarted(10000));
  // Nobody answers the lobby: the program stays up and has nothing to report.
  EXPECT_FALSE(process.waitForFinished(1500));
  EXPECT_EQ(process.state(), QProcess::Running);
  process.kill();
  process.waitForFinished(10000);
  EXPECT_EQ(process.readAllStandardError().toStdString().find("Ошибка"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
