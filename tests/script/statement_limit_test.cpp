// Scripts that never end: each run (the headers at load, the start section,
// a command or event) may read MaxStatements statements, and the next one
// stops the run with a script error. Every machine counts the same statements
// and stops at the same one, and the game goes on after the error.
#include <gtest/gtest.h>

#include <string>

#include "core/script/interpreter.h"
#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

using script::MaxStatements;

std::string Stopped(int64_t limit) {
  return "Скрипт остановлен: выполнено " + std::to_string(limit) + " операторов без завершения";
}

// "(N) " followed by the stop message, N a position inside the text run.
void ExpectStop(const std::string& error, size_t runLength, int64_t limit, const std::string& what) {
  const size_t close = error.find(") ");
  ASSERT_TRUE(error.rfind("(", 0) == 0 && close != std::string::npos) << what << ": " << error;
  const int64_t pos = std::stoll(error.substr(1, close - 1));
  EXPECT_TRUE(pos >= 1 && pos <= static_cast<int64_t>(runLength)) << what << ": " << error;
  EXPECT_EQ(error.substr(close + 2), Stopped(limit)) << what;
}

// Each kind of run and each shape of a loop that never ends. They run with a
// lower limit than the game's, which a run reaches the same way and sooner;
// the next test holds the game's own.
TEST(StatementLimit, EndlessRunsStopWithTheLimitErrorAndTheGameGoesOn) {
  constexpr int32_t limit = 100'000;
  enum class Where { Load, StartSection, Command };
  struct Case {
    const char* what;
    Where where;
    const char* script;
    const char* command;
  };
  const Case cases[] = {
      {"start section", Where::StartSection, "global int, 'n', 0; while 1, inc n;", ""},
      {"counter reset in loop_up", Where::Command, "", "local int, 'k', 0; loop_up k, 1, 2, dec k;"},
      {"empty body", Where::Command, "", "while 1, {};"},
      {"nested loops", Where::Command, "",
       "local int, 'i'; local int, 'j'; loop i, 1, 1000000, loop j, 1, 1000000, {};"},
      {"recursion in a loop", Where::Command, "@deep int; ifmore v0, deep v0-1;", "while 1, deep 300;"},
      {"recursion too deep, caught and tried again", Where::Command, "@again; try again; again;", "again;"},
      {"try around the loop", Where::Command, "", "while 1, try { while 1, {}; }; msg 'after';"},
      {"loop in a bracket call", Where::Command, "", "msg [while 1, {}];"},
      {"function header", Where::Load, "@f [while 1, {}];", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptWorld w;
    w.g.script.stepBudget = limit;
    const std::string script = Cp1251FromUtf8(c.script);
    std::string error;
    if (c.where == Where::Load) {
      error = w.Load(c.script);
    } else {
      ASSERT_EQ(w.Load(c.script), "");
    }
    if (c.where == Where::StartSection) {
      try {
        RunStartSection(w.g);
      } catch (const GameError& e) {
        error = Utf8FromCp1251(e.what());
      }
    }
    if (c.where == Where::Command) {
      w.Command(c.command, w.ammo1);
      const std::string out = w.Output();
      ASSERT_EQ(out.rfind("!", 0), 0u) << out;  // nothing logged, one error box
      error = out.substr(1);
    }
    ExpectStop(error, script.size() + 1 + std::string(c.command).size(), limit, c.what);
    EXPECT_EQ(w.g.script.depth, 0);
    EXPECT_TRUE(w.g.script.ScriptLocals.empty());
    EXPECT_FALSE(ScriptRunning(w.g));

    // The game goes on: the next run has its own statements.
    w.host.errors.clear();
    w.Command("msg 'on'; mov owner.x, 9;", w.ammo1);
    EXPECT_EQ(w.Output(), "On");
    EXPECT_EQ(w.hero->x, 9);
  }
}

// The game's own limit, counted exactly: the start section stops at the
// statement past it, the same one on every machine, and the next run starts
// its count afresh and may read all MaxStatements statements.
TEST(StatementLimit, ARunCompletesUpToTheLimitAndStopsAtTheStatementPastIt) {
  ScriptWorld w;
  ASSERT_EQ(w.g.script.stepBudget, MaxStatements);
  // Three statements before the loop's passes, so n counts all but three.
  ASSERT_EQ(w.Load("global int, 'i', 0; global int, 'n', 0; while 1, inc n;"), "");
  try {
    RunStartSection(w.g);
    ADD_FAILURE() << "the start section ended";
  } catch (const GameError& e) {
    EXPECT_EQ(Utf8FromCp1251(e.what()), "(48) " + Stopped(MaxStatements));
  }
  w.Command("msg n;", nullptr);
  EXPECT_EQ(w.Output(), std::to_string(MaxStatements - 3));

  // mov, the loop, each pass and the end of the run (read as an empty
  // statement): exactly MaxStatements.
  w.g.log.text.clear();
  w.Command("mov n, 0; loop i, 1, " + std::to_string(MaxStatements - 3) + ", inc n;", nullptr);
  w.Command("msg n;", nullptr);
  EXPECT_EQ(w.Output(), std::to_string(MaxStatements - 3));
}

// A harness may lower the limit. A try inside the run does not keep it
// going, and each error that a try catches counts as CaughtErrorCost
// statements.
TEST(StatementLimit, ALowerLimitStopsAtItsStatementAndCaughtErrorsCount) {
  static_assert(script::CaughtErrorCost == 256);
  struct Case {
    int32_t limit;
    const char* command;
    const char* output;
    int64_t n;           // the global n after the run
    const char* caught;  // error_message after the run
  };
  const Case cases[] = {
      // loop + 10 passes + msg + the end of the run: 13 statements
      {13, "loop i, 1, 10, inc n; msg n;", "10", 10, ""},
      {12, "loop i, 1, 10, inc n; msg n;", "10!(68) Скрипт остановлен: выполнено 12 операторов без завершения", 10, ""},
      {11, "loop i, 1, 10, inc n; msg n;", "!(61) Скрипт остановлен: выполнено 11 операторов без завершения", 10, ""},
      {12, "try loop i, 1, 20, inc n; msg 'caught';",
       "!(58) Скрипт остановлен: выполнено 12 операторов без завершения", 10, ""},
      // while, then a pass of 5 statements (block, inc, try, mov, the block's
      // end) and a caught error: 261; the 4th pass's error runs it out
      {1000, "while 1, { inc n; try mov x, 1; }; msg n;",
       "!(68) Скрипт остановлен: выполнено 1000 операторов без завершения", 4,
       "(68) Неопознанный идентификатор: x"},
  };
  for (const Case& c : cases) {
    ScriptWorld w;
    ASSERT_EQ(w.Load("global int, 'i', 0; global int, 'n', 0;"), "");
    RunStartSection(w.g);
    w.g.script.stepBudget = c.limit;
    w.Command(c.command, nullptr);
    EXPECT_EQ(w.Output(), c.output) << c.command;
    EXPECT_EQ(w.g.script.ScriptVars.back()->ival, c.n) << c.command;
    EXPECT_EQ(Utf8FromCp1251(w.g.script.ErrorMessage), c.caught) << c.command;
  }
}

}  // namespace
}  // namespace quorvex::testing
