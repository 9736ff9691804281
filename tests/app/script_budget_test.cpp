// Scripts that never end, run by the simulator as an author runs them: each
// run stops at the interpreter's statement limit with a script error, and the
// program goes on (or, for the start section, ends with status 1) as after
// any other script error. It never hangs.
#include <gtest/gtest.h>

#include <QProcess>

#include <string>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// A room: a plaque right of the start whose command is `spin`, gold below it.
constexpr const char* Room =
    "Комната~\r\n#\r\nO 18 5 4 2 0 0 0 0 0 0 spin;\r\nO 7 0 3 3 5 0 0 0 0 0\r\nS 0 0 2 2\r\n$\r\n";

const std::string Stopped = "Скрипт остановлен: выполнено 2000000 операторов без завершения";

TEST(EndlessScripts, StopAtTheLimitAndTheRunGoesOn) {
  struct Case {
    const char* what;
    const char* script;
    std::string input;  // steps "TICK SLOT WORD", one a line
    QStringList options;
    int status;
    std::string err;  // all of stderr
    std::string log;  // all of stdout
  };
  const Case cases[] = {
      {"start section", "global int, 'n', 0; while 1, inc n;\r\n@spin;\r\n", "", {}, 1, "(28) " + Stopped + "\n", ""},
      {"a plaque's command, then the gold",
       "msg 'Начали.';\r\n@spin; mov can_walk, 0; local int, 'k', 0; loop_up k, 1, 2, dec k;\r\n",
       "1 0 0xFFF9\n3 0 0xFFF9\n5 0 0xFFFA\n",
       {QStringLiteral("--ticks"), QStringLiteral("20")},
       0,
       "Ошибка + рассинхронизация: (75) " + Stopped + "\n",
       "Начали.\nПолучено 5 золота.\n"},
      {"commands of the simulator", "@spin; while 1, {};\r\n", "",
       {QStringLiteral("--command"), QStringLiteral("spin;"), QStringLiteral("--command"),
        QStringLiteral("msg 'дальше';")},
       0,
       "Ошибка + рассинхронизация: (15) " + Stopped + "\n",
       "Дальше\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempGameDir dir;
    dir.Write("map/room.mmc", test::W(Room));
    dir.Write("map/room.mmc.txt", test::W(c.script));
    QStringList arguments = {QString::fromStdString(dir.PathOf("map/room.mmc")), QStringLiteral("--log")};
    if (!c.input.empty()) {
      dir.Write("input.txt", c.input);
      arguments << QStringLiteral("--input") << QString::fromStdString(dir.PathOf("input.txt"));
    }
    arguments << c.options;
    QProcess sim;
    sim.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-sim"), arguments);
    ASSERT_TRUE(sim.waitForFinished(120000)) << "the simulator did not end";
    EXPECT_EQ(sim.exitCode(), c.status);
    EXPECT_EQ(test::WithoutSanitizerNotes(sim.readAllStandardError().toStdString()), c.err);
    EXPECT_EQ(sim.readAllStandardOutput().toStdString(), c.log);
  }
}

}  // namespace
}  // namespace quorvex
