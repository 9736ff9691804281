// Deep recursion in scripts: a campaign may recurse thousands of levels (a
// fill over a whole level), every machine stops a runaway recursion at the
// same depth, and neither depends on the stack of the thread that runs it.
#include <gtest/gtest.h>

#include <pthread.h>

#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

// down: recursion as a statement (2 levels of nesting a call); sum: a value
// returned through brackets (4 levels a call); fill: a recursive fill of a
// level-sized grid of 39 x 23 characters, which goes up to 897 calls deep.
const char* const RecursiveScript =
    "@down int; ifmore v0, down v0-1; ifnot v0, msg 'bottom';"
    "@sum int; ifmore v0, mov v0, v0+[sum v0-1];"
    "@fill int, int; ifnot (v0~0)|(v0^38)|(v1~0)|(v1^22), ifnot [char grid, v1*39+v0+1]=35, {"
    " set_char grid, v1*39+v0+1, 35; inc count;"
    " fill v0+1, v1; fill v0-1, v1; fill v0, v1+1; fill v0, v1-1; };";

const char* const FillLevel =
    "global int, 'count'; global str, 'grid'; local int, 'i';"
    "loop i, 1, 897, ins '.', grid, 1; fill 0, 0; msg count;";

TEST(Recursion, ThousandsOfLevelsRunAndTheLimitIsTheSameEverywhere) {
  struct Case {
    std::string command;
    const char* output;
  };
  const std::string tooDeep = "Слишком глубокая вложенность";
  const Case cases[] = {
      {"down 5000;", "Bottom"},
      {"down 9998;", "Bottom"},  // the deepest a statement recursion goes
      {"down 9999;", "!(18) Слишком глубокая вложенность"},
      {"msg [sum 3000];", "4501500"},
      {"msg [sum 4999];", "12497500"},  // the deepest a bracket recursion goes
      {"msg [sum 5000];", "!(84) Слишком глубокая вложенность"},
      {FillLevel, "897"},
  };
  for (const Case& c : cases) {
    ScriptWorld w;
    ASSERT_EQ(w.Load(RecursiveScript), "");
    w.Command(c.command, nullptr);
    EXPECT_EQ(w.Output(), c.output) << c.command;
    EXPECT_EQ(w.g.script.depth, 0);
    EXPECT_TRUE(w.g.script.ScriptLocals.empty());
  }

  // The start section too, whose error leaves to the caller.
  ScriptWorld w;
  ASSERT_EQ(w.Load(std::string("down 4000; sum 99999;") + RecursiveScript), "");
  try {
    RunStartSection(w.g);
    FAIL() << "no error";
  } catch (const GameError& e) {
    EXPECT_NE(Utf8FromCp1251(e.what()).find(tooDeep), std::string::npos) << e.what();
  }
  EXPECT_EQ(w.Output(), "Bottom");
  EXPECT_FALSE(ScriptRunning(w.g));
}

// A script runs on a stack of its own: the same depth is reached from a
// thread whose own stack would hold only a few hundred levels.
TEST(Recursion, DepthDoesNotDependOnTheCallersStack) {
  struct Run {
    std::string output;
    static void* Body(void* self) {
      ScriptWorld w;
      w.Load(RecursiveScript);
      w.Command("down 9998; msg [sum 4999];", nullptr);
      static_cast<Run*>(self)->output = w.Output();
      return nullptr;
    }
  } run;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{256} << 10);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, &Run::Body, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(run.output, "Bottom|12497500");
}

}  // namespace
}  // namespace quorvex::testing
